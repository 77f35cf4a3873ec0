/*
 * Maps SDL's lifecycle event types to AppEvent and runs SDL's event queue without a window. Open
 * starts the events subsystem and builds the object only if that worked, so the destructor's
 * SDL_QuitSubSystem always pairs with a successful start. Pump then empties the queue, and each
 * handler runs inside that call, on the caller's thread.
 */
#include "platform/window/AppEvents.h"

#include <SDL2/SDL.h>

namespace Platform {

AppEvent AppEventOf(uint32_t sdlEventType) {
  switch (sdlEventType) {
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      return AppEvent::EnterBackground;
    case SDL_APP_WILLENTERFOREGROUND:
    case SDL_APP_DIDENTERFOREGROUND:
      return AppEvent::EnterForeground;
    case SDL_APP_LOWMEMORY:
      return AppEvent::LowMemory;
    case SDL_APP_TERMINATING:
      return AppEvent::Terminating;
    default:
      return AppEvent::None;
  }
}

HeadlessEvents::HeadlessEvents(AppEventHandlers handlers) : handlers_(std::move(handlers)) {}

std::unique_ptr<HeadlessEvents> HeadlessEvents::Open(AppEventHandlers handlers,
                                                     std::string* error) {
  // Only while the queue starts: a window opened later in the process keeps SDL's handlers.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  const bool started = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
  SDL_ResetHint(SDL_HINT_NO_SIGNAL_HANDLERS);
  if (!started) {
    if (error != nullptr)
      *error = SDL_GetError();
    return nullptr;
  }
  // The constructor is private, so std::make_unique could not reach it.
  return std::unique_ptr<HeadlessEvents>(new HeadlessEvents(std::move(handlers)));
}

HeadlessEvents::~HeadlessEvents() {
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

void HeadlessEvents::Pump() {
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) {
    // Quit is taken out first because AppEventOf maps SDL_QUIT to None, which would drop it.
    if (e.type == SDL_QUIT) {
      if (handlers_.onQuit)
        handlers_.onQuit();
      continue;
    }
    const AppEvent event = AppEventOf(e.type);
    switch (event) {
      case AppEvent::EnterBackground:
      case AppEvent::EnterForeground:
        // Will and did both map here, so one trip to the background can call onBackground(true)
        // twice; the handler has to bear repeats.
        if (handlers_.onBackground)
          handlers_.onBackground(event == AppEvent::EnterBackground);
        break;
      case AppEvent::LowMemory:
        if (handlers_.onLowMemory)
          handlers_.onLowMemory();
        break;
      case AppEvent::Terminating:
        if (handlers_.onTerminate)
          handlers_.onTerminate();
        break;
      case AppEvent::None:
        break;
    }
  }
}

}  // namespace Platform
