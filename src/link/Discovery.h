#pragma once

#include <QStringList>

class ComBascula;

// The usable serial ports among COM1 to COM16, in ascending order: those that
// the component can select and open. Any failure marks that port unusable
// and the search goes on. No port is left open; the component's port number
// stays at the last one it accepted.
QStringList FindSerialPorts(ComBascula& com);
