#pragma once
// Key presses that wait in the windowing system's queue while work runs on the user-interface
// thread. The work lets only painting through, so a key the user tapped meanwhile reaches no
// window until the work ends; this reads the queue without handing anything to the windows.

namespace ui {

// Whether an Esc press waits in the queue. The Esc presses found are taken out of it (they asked
// the work to stop and must not close a window once it has ended); every other event stays there
// in its order. False where the toolkit's queue cannot be read (no GTK display).
bool TakeQueuedEscape();

} // namespace ui
