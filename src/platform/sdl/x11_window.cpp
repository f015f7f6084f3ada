// What the game asks the X server itself, where SDL's own answers run late or
// miss. SDL 2.26 learns a monitor's size once, at start, and keeps reporting
// it after the screen has been resized; it takes any window manager for one
// that makes windows full screen when asked; and it cannot tell a window from
// its frame. The game reads the monitors, the window and its frame from the
// server whenever it places the window.
#include <SDL_syswm.h>

#include "platform/sdl/backend.h"

#if defined(PYOKO_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#ifdef PYOKO_HAVE_XRANDR
#include <X11/extensions/Xrandr.h>
#endif

namespace platform::sdl {
namespace {

struct X11Window {
    Display* display = nullptr;
    Window window = None;
};

bool x11Window(SDL_Window* window, X11Window& found) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    found.display = info.info.x11.display;
    found.window = info.info.x11.window;
    return true;
}

// A stale window id must not end the game through Xlib's default handler.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

// Runs `read` with X errors ignored, every request of it answered.
template <typename Read>
auto withErrorsIgnored(Display* display, Read read) {
    XSync(display, False);
    auto previous = XSetErrorHandler(ignoreXError);
    auto result = read();
    XSync(display, False);
    XSetErrorHandler(previous);
    return result;
}

Window supportingWindowNamedBy(Display* display, Window window) {
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    Window named = None;
    if (XGetWindowProperty(display, window, check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &remaining, &data) == Success &&
        data != nullptr) {
        // Format-32 properties come back as longs.
        if (type == XA_WINDOW && format == 32 && count == 1) {
            named = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
        }
        XFree(data);
    }
    return named;
}

Window rootOf(const X11Window& x11) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(x11.display, x11.window, &attributes) == 0) return None;
    return attributes.root;
}

// A modern window manager names a window of its own on the root, and that
// window names itself; a manager that has quit leaves a stale name behind.
bool modernManagerRunning(Display* display, Window root) {
    return withErrorsIgnored(display, [&] {
        Window named = supportingWindowNamedBy(display, root);
        return named != None && supportingWindowNamedBy(display, named) == named;
    });
}

// Any window manager, old or new, redirects what the root's children ask for.
bool anyManagerRunning(Display* display, Window root) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, root, &attributes) != 0 &&
           (attributes.all_event_masks & SubstructureRedirectMask) != 0;
}

// The window's child of the root: its frame when a window manager gave it
// one, else the window itself.
Window frameOf(const X11Window& x11) {
    Window current = x11.window;
    for (;;) {
        Window root = None, parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(x11.display, current, &root, &parent, &children, &count) == 0) {
            return current;
        }
        if (children != nullptr) XFree(children);
        if (parent == root || parent == None) return current;
        current = parent;
    }
}

// A window's place on the screen, in the root's coordinates.
bool screenArea(Display* display, Window window, SDL_Rect& area) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0) return false;
    int left = 0, top = 0;
    Window child = None;
    if (XTranslateCoordinates(display, window, attributes.root, 0, 0, &left, &top, &child) == 0) {
        return false;
    }
    area = SDL_Rect{left, top, attributes.width, attributes.height};
    return true;
}

int overlap(const SDL_Rect& one, const SDL_Rect& other) {
    SDL_Rect common;
    return SDL_IntersectRect(&one, &other, &common) == SDL_TRUE ? common.w * common.h : 0;
}

// Whatever the screen holds now: the monitor that shows most of `window`,
// or the whole root where the server cannot tell monitors apart.
bool currentMonitor(const X11Window& x11, Window root, const SDL_Rect& window, SDL_Rect& monitor) {
    XWindowAttributes rootAttributes;
    if (XGetWindowAttributes(x11.display, root, &rootAttributes) == 0) return false;
    monitor = SDL_Rect{0, 0, rootAttributes.width, rootAttributes.height};
#ifdef PYOKO_HAVE_XRANDR
    int eventBase = 0, errorBase = 0;
    if (XRRQueryExtension(x11.display, &eventBase, &errorBase) == 0) return true;
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(x11.display, root, True, &count);
    int most = -1;
    for (int index = 0; index < count; ++index) {
        SDL_Rect area{monitors[index].x, monitors[index].y, monitors[index].width,
                      monitors[index].height};
        int shown = overlap(area, window);
        // The primary monitor when the window is on none of them.
        if (shown > most || (shown == most && monitors[index].primary)) {
            most = shown;
            monitor = area;
        }
    }
    if (monitors != nullptr) XRRFreeMonitors(monitors);
#else
    (void)window;
#endif
    return true;
}

}  // namespace

bool x11WindowPlace(SDL_Window* window, WindowPlace& place) {
    X11Window x11;
    if (!x11Window(window, x11)) return false;
    return withErrorsIgnored(x11.display, [&] {
        Window root = rootOf(x11);
        if (root == None) return false;
        bool anyManager = anyManagerRunning(x11.display, root);
        place.management = !anyManager                               ? Management::none
                           : modernManagerRunning(x11.display, root) ? Management::fullScreen
                                                                     : Management::placementOnly;
        SDL_Rect frame;
        if (!screenArea(x11.display, x11.window, place.inside) ||
            !screenArea(x11.display, frameOf(x11), frame)) {
            return false;
        }
        place.insideOffset = SDL_Point{place.inside.x - frame.x, place.inside.y - frame.y};
        return currentMonitor(x11, root, place.inside, place.monitor);
    });
}

void placeX11Window(SDL_Window* window, const WindowPlace& place, const SDL_Rect& inside) {
    X11Window x11;
    if (!x11Window(window, x11)) return;
    // A window manager takes a request's position for the frame's; the inside
    // lands as far from it as the frame's border and title bar reach.
    XMoveResizeWindow(x11.display, x11.window, inside.x - place.insideOffset.x,
                      inside.y - place.insideOffset.y, static_cast<unsigned>(inside.w),
                      static_cast<unsigned>(inside.h));
    XRaiseWindow(x11.display, x11.window);
    // Without a window manager nobody redirects the request, so once the
    // server has it the window is in place.
    XSync(x11.display, False);
}

void requestFullScreenAgain(SDL_Window* window) {
    X11Window x11;
    if (!x11Window(window, x11)) return;
    Window root = withErrorsIgnored(x11.display, [&] { return rootOf(x11); });
    if (root == None) return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = x11.window;
    event.xclient.message_type = XInternAtom(x11.display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[1] =
        static_cast<long>(XInternAtom(x11.display, "_NET_WM_STATE_FULLSCREEN", False));
    for (long action : {0L, 1L}) {  // _NET_WM_STATE_REMOVE, then _NET_WM_STATE_ADD
        event.xclient.data.l[0] = action;
        XSendEvent(x11.display, root, False, SubstructureNotifyMask | SubstructureRedirectMask,
                   &event);
    }
    XFlush(x11.display);
}

void watchScreenSize(SDL_Window* window) {
    X11Window x11;
    if (!x11Window(window, x11)) return;
    withErrorsIgnored(x11.display, [&] {
        Window root = rootOf(x11);
        XWindowAttributes attributes;
        if (root == None || XGetWindowAttributes(x11.display, root, &attributes) == 0) return 0;
        // Added to what SDL itself listens for on the root.
        XSelectInput(x11.display, root, attributes.your_event_mask | StructureNotifyMask);
        return 0;
    });
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool isScreenSizeEvent(const SDL_Event& event) {
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
    const XEvent& x11 = event.syswm.msg->msg.x11.event;
    return x11.type == ConfigureNotify && x11.xconfigure.window == x11.xconfigure.event &&
           x11.xconfigure.window ==
               RootWindow(x11.xconfigure.display, DefaultScreen(x11.xconfigure.display));
}

}  // namespace platform::sdl

#else  // Built without X: the window manager or compositor places the window.

namespace platform::sdl {

bool x11WindowPlace(SDL_Window*, WindowPlace&) { return false; }
void placeX11Window(SDL_Window*, const WindowPlace&, const SDL_Rect&) {}
void requestFullScreenAgain(SDL_Window*) {}
void watchScreenSize(SDL_Window*) {}
bool isScreenSizeEvent(const SDL_Event&) { return false; }

}  // namespace platform::sdl

#endif
