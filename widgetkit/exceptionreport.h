// Shows the user an exception that escaped an event handler and lets the
// program go on. The application object reports what escapes an event; slots
// connected through guarded() report what escapes them, because an exception
// must not unwind through Qt's signal delivery.
#pragma once

#include <exception>
#include <utility>

// Modal message box with what() as its text, over the active window.
void showException(const std::exception& e);
// For anything that is not a std::exception.
void showUnknownException();

// Wraps a handler for connect(): the handler's exceptions are reported, not
// propagated into the signal's emitter.
template <class Handler> auto guarded(Handler handler)
{
    return [handler = std::move(handler)]() {
        try {
            handler();
        } catch (const std::exception& e) {
            showException(e);
        } catch (...) {
            showUnknownException();
        }
    };
}
