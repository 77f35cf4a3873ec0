// A screen: a full-screen state (main menu, playing, win, lose) or a popup over it. Each is a
// component on an object created from the template "States/" + its class name; the screen
// manager opens, stacks and closes them.
#pragma once

#include "framework/core/Base.h"
#include "platform/serialize/Fields.h"

namespace Corvix {

class GameState : public Base {
 public:
  /// The class name the screen's template is stored under ("State_Main").
  virtual const char* ClassName() const = 0;

  /// Starts the hide transitions under the screen; the manager destroys it after the returned
  /// seconds.
  virtual float PreClose();
  /// The back key on this screen; by default the manager's back step.
  virtual void Back();
  /// Names the screen's object after its class.
  virtual void Reset();
};

}  // namespace Corvix

/// Declares the class name a screen's template is found by.
#define CORVIX_SCREEN(Name)                        \
 public:                                           \
  static constexpr const char* kClassName = #Name; \
  const char* ClassName() const override {         \
    return kClassName;                             \
  }
