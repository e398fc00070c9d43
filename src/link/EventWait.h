#pragma once

#include <functional>

class ComBascula;

// Waits in a nested event loop, so the window and the serial events are
// served meanwhile, until `done` holds, the link is lost, or `timeoutMs` has
// passed on a monotonic clock. `done` is checked at the start and after every
// event of the component; nothing polls, so a wait costs no CPU.
// Returns whether `done` held at the end.
bool waitForLink(ComBascula& com, int timeoutMs, const std::function<bool()>& done);
