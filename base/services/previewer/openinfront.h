// Opening the previewer's small windows (the question window, the writers' progress windows) in
// front of the preview at their own size, also when the preview fills the frame.
#pragma once

namespace rt {
class Window;
}

namespace zrv01 {

// Opens `window` (rt::Window::init) at its designed or kept size. The frame maximizes a window
// that opens in front of a maximized one, which would spread a small dialog over the whole frame
// with its prompts at the left edge and its buttons at the bottom; here the maximized window stays
// as it is behind it. Returns what init() returns.
[[nodiscard]] bool openInFront(rt::Window &window);

} // namespace zrv01
