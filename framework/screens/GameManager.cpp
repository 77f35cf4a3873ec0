/*
 * Opens, stacks and closes screens over one shared ScreenState. Opening loads a template by class
 * name, creates its object, records it as the current state or on the popup stack, places it and
 * then raises the open event, so handlers find it already recorded. A closed screen leaves those
 * records and is destroyed after the delay its hide transitions ask for. The back key goes from
 * the coroutine to the top popup, or else to the state. A canvas must be set before screens
 * without one of their own open, or they stay unparented.
 */
#include "framework/screens/GameManager.h"

#include <algorithm>

#include "framework/gallery/Gallery.h"
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/resources/Resources.h"
#include "platform/scene/RectTransform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/SafeArea.h"

namespace Corvix {
namespace {

// Both stacks keep the newest entry at the front. The history holds class names, not objects,
// because a state is destroyed when left and created again from its template on the way back.
struct ScreenState {
  std::vector<std::string> typeStack;
  std::vector<Platform::Ref<GameState>> stateStack;
  Platform::Ref<GameState> currentState;
  std::string statesPath = "States/";
  Platform::Ref<Platform::Canvas> canvas;
  Platform::Event<GameState*> onBackButton;
  Platform::Event<GameState*> onOpenState;
};

ScreenState& State() {
  return Platform::EngineState<ScreenState>();
}

/// Popups that are gone (destroyed by other means) leave the stack.
void PruneStack() {
  std::erase_if(State().stateStack, [](const auto& ref) { return ref == nullptr; });
}

// The part after the last slash: "States/State_Main" gives "State_Main", and a name without a
// slash is kept whole.
std::string TemplateName(const Platform::Prefab& prefab) {
  const size_t slash = prefab.name.find_last_of('/');
  return slash == std::string::npos ? prefab.name : prefab.name.substr(slash + 1);
}

// Returns null when nothing was instantiated or when the object has no GameState; in the second
// case the object is destroyed here, so callers have nothing to release.
GameState* Create(const Platform::Prefab& prefab) {
  Platform::GameObject* object = Platform::Instantiate(prefab);
  if (object == nullptr)
    return nullptr;
  object->setName(TemplateName(prefab));
  auto* screen = object->GetComponent<GameState>();
  if (screen == nullptr) {
    Platform::Log::Error("Screen template \"" + prefab.name + "\" has no screen component");
    Platform::Destroy(object);
  }
  return screen;
}

}  // namespace

// The object outlives this call while it hides, so callers must drop it from the current state or
// the popup stack themselves.
void GameManager::CloseScreen(GameState& screen) {
  const float delay = screen.PreClose();
  Platform::Destroy(&screen.gameObject(), delay);
}

Platform::GameObject* GameManager::OpenStateNamed(const std::string& className, bool resetStack) {
  ScreenState& s = State();
  auto prefab = Platform::Resources::Load<Platform::Prefab>(s.statesPath + className);
  // Checked before anything is closed: with an unknown name the current state and the history stay
  // as they were.
  if (!prefab) {
    Platform::Log::Error("GameManager could not find " + className);
    return nullptr;
  }
  if (GameState* current = s.currentState.get())
    CloseScreen(*current);
  s.currentState.Reset();
  if (resetStack)
    s.typeStack.clear();
  // A state opened again while at the front adds no second entry. From [Main], opening Play gives
  // [Play, Main]; opening Play once more leaves that unchanged, so one step back still reaches
  // Main.
  if (s.typeStack.empty() || s.typeStack.front() != className) {
    s.typeStack.insert(s.typeStack.begin(), className);
  }
  GameState* screen = Create(*prefab);
  if (screen == nullptr)
    return nullptr;
  s.currentState = screen;
  AttachState(screen);
  s.onOpenState.SafeInvoke(screen);
  // Read again because an open handler may have closed or replaced the state.
  return s.currentState ? &s.currentState->gameObject() : nullptr;
}

Platform::GameObject* GameManager::OpenPopupNamed(const std::string& className) {
  auto prefab = Platform::Resources::Load<Platform::Prefab>(State().statesPath + className);
  if (!prefab) {
    Platform::Log::Error("game could not find " + className);
    return nullptr;
  }
  return OpenPopupFrom(prefab);
}

GameState* GameManager::OpenPopupByName(const std::string& className) {
  Platform::GameObject* object = OpenPopupNamed(className);
  return object ? object->GetComponent<GameState>() : nullptr;
}

GameState* GameManager::OpenStateByName(const std::string& className, bool resetStack) {
  Platform::GameObject* object = OpenStateNamed(className, resetStack);
  return object ? object->GetComponent<GameState>() : nullptr;
}

Platform::GameObject* GameManager::OpenPopupFrom(
    const std::shared_ptr<const Platform::Prefab>& screenTemplate) {
  if (!screenTemplate)
    return nullptr;
  GameState* screen = Create(*screenTemplate);
  if (screen == nullptr)
    return nullptr;
  Platform::Ref<GameState> ref(screen);
  ScreenState& s = State();
  s.stateStack.insert(s.stateStack.begin(), ref);
  if (auto* resources = Platform::Resources::Current())
    resources->UnloadUnusedAssets();
  AttachState(screen);
  s.onOpenState.SafeInvoke(screen);
  return ref ? &ref->gameObject() : nullptr;
}

bool GameManager::ClosePopup(GameState* popup) {
  if (popup == nullptr)
    return false;
  auto& stack = State().stateStack;
  auto it = std::find_if(stack.begin(), stack.end(), [&](const auto& r) { return r == popup; });
  if (it == stack.end())
    return false;
  // Off the stack before the hide starts, so a popup that is still hiding is no longer the top one
  // and a second close finds nothing.
  stack.erase(it);
  CloseScreen(*popup);
  return true;
}

int GameManager::ClosePopup(bool closeAll) {
  PruneStack();
  auto& stack = State().stateStack;
  if (stack.empty())
    return 0;
  // Each pass takes one popup off the front. With three open, false returns 2 and true returns 0.
  do {
    ClosePopup(stack.front().get());
    PruneStack();
  } while (closeAll && !stack.empty());
  return static_cast<int>(stack.size());
}

GameState* GameManager::CloseCurrentState() {
  ScreenState& s = State();
  // The last entry is never removed here: with only [Main] left nothing closes and the current
  // state is returned. With [Play, Main] the Play entry goes first, so the front then names the
  // state to create.
  if (s.typeStack.size() > 1) {
    s.typeStack.erase(s.typeStack.begin());
    if (GameState* current = s.currentState.get())
      CloseScreen(*current);
    s.currentState.Reset();
    auto prefab = Platform::Resources::Load<Platform::Prefab>(s.statesPath + s.typeStack.front());
    if (!prefab) {
      Platform::Log::Error("GameManager could not find " + s.typeStack.front());
    } else if (GameState* screen = Create(*prefab)) {
      s.currentState = screen;
      AttachState(screen);
      s.onOpenState.SafeInvoke(screen);
    }
  }
  return s.currentState.get();
}

void GameManager::Back(GameState* screen) {
  if (screen == nullptr)
    return;
  PruneStack();
  ScreenState& s = State();
  const bool isPopup = std::any_of(s.stateStack.begin(), s.stateStack.end(),
                                   [&](const auto& r) { return r == screen; });
  if (isPopup) {
    ClosePopup(screen);
  } else if (s.currentState == screen) {
    CloseCurrentState();
  } else {
    // Neither an open popup nor the current state, for example a popup already closing: no event
    // is raised.
    return;
  }
  // Looked up after the closing, so handlers get the screen now on top, or null if none is left.
  GameState* top = CurrentPopup();
  s.onBackButton.Invoke(top != nullptr ? top : s.currentState.get());
}

void GameManager::AttachState(GameState* screen) {
  if (screen == nullptr)
    return;
  Platform::GameObject& object = screen->gameObject();
  if (object.rectTransform() == nullptr)
    return;
  auto* own = object.GetComponent<Platform::Canvas>();
  if (own == nullptr) {
    if (Platform::Canvas* canvas = Canvas()) {
      object.transform().SetParent(&canvas->transform(), false);
      // Every screen keeps its content clear of the phone's cutout and gesture bar, unless its
      // template says otherwise with a safe area of its own.
      if (object.GetComponent<Platform::SafeArea>() == nullptr)
        object.AddComponent<Platform::SafeArea>();
    }
    return;
  }
  // A screen with its own canvas is not moved under the shared one; it gets the main camera only
  // if it is not an overlay and has no camera yet.
  if (own->renderMode != Platform::RenderMode::ScreenSpaceOverlay && own->worldCamera == nullptr) {
    own->worldCamera = Platform::Camera::main();
  }
}

GameState* GameManager::CurrentState() {
  return State().currentState.get();
}
void GameManager::SetCurrentState(GameState* state) {
  State().currentState = state;
}

GameState* GameManager::CurrentPopup() {
  PruneStack();
  auto& stack = State().stateStack;
  return stack.empty() ? nullptr : stack.front().get();
}

// A remaining history entry also counts as not empty, even when its state object is gone.
bool GameManager::IsEmpty() {
  return CurrentState() == nullptr && CurrentPopup() == nullptr && State().typeStack.empty();
}

std::vector<GameState*> GameManager::Popups() {
  PruneStack();
  std::vector<GameState*> popups;
  for (const auto& ref : State().stateStack)
    popups.push_back(ref.get());
  return popups;
}

const std::vector<std::string>& GameManager::History() {
  return State().typeStack;
}

const std::string& GameManager::StatesPath() {
  return State().statesPath;
}
void GameManager::SetStatesPath(std::string path) {
  State().statesPath = std::move(path);
}
Platform::Canvas* GameManager::Canvas() {
  return State().canvas.get();
}
void GameManager::SetCanvas(Platform::Canvas* canvas) {
  State().canvas = canvas;
}

Platform::Event<GameState*>& GameManager::OnBackButton() {
  return State().onBackButton;
}
Platform::Event<GameState*>& GameManager::OnOpenState() {
  return State().onOpenState;
}

void GameManager::OnBackKey() {
  if (GameState* popup = CurrentPopup()) {
    popup->Back();
  } else if (GameState* state = CurrentState()) {
    state->Back();
  }
}

void GameManager::Start() {
  StartCoroutine(WatchBackKey());
}

Platform::Task<> GameManager::WatchBackKey() {
  for (;;) {
    // Waiting comes first in the loop so that the continue below also passes through it; otherwise
    // an ignored frame would spin forever.
    co_await Platform::WaitForEndOfFrame();
    if (!Platform::Input::backPressed() || BackKeyTakenAbove() || Gallery::HoldsBackKey())
      continue;
    // A throwing back handler must not end this routine: the next press still has to work.
    try {
      OnBackKey();
    } catch (const std::exception& e) {
      Platform::Log::Exception(std::string("Back key: ") + e.what());
    }
  }
}

}  // namespace Corvix
