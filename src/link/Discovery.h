#pragma once

#include <QStringList>

class ComBascula;

// The last port number the program lists; the component takes more.
inline constexpr int LastListedPort = 16;

// The usable serial ports among COM1 to COM16, in ascending order: those that
// the component can select and open. Any failure marks that port unusable
// and the search goes on. No port is left open; the component's port number
// stays at the last one it accepted.
QStringList FindSerialPorts(ComBascula& com);
