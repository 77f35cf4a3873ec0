/*
 * Ties each concrete widget type to a text name in the component registry, group by group, and
 * adds the start-up hook for the overdrawer. Type and name are paired by hand: renaming a class
 * leaves its string as it was, and a new widget needs its own line here.
 */
#include "framework/motion/MotionComponents.h"

#include "framework/motion/AutoMotion.h"
#include "framework/motion/ColorAnimation.h"
#include "framework/motion/EventTimer.h"
#include "framework/motion/Instantiator.h"
#include "framework/motion/MeshOverdraw.h"
#include "framework/motion/Shaker.h"
#include "framework/motion/Transformer.h"
#include "framework/widgets/UIDragable.h"
#include "framework/widgets/UIScrollOptimizer.h"
#include "framework/widgets/UiJuicyButton.h"
#include "platform/prefab/ComponentRegistry.h"
#include "platform/startup/Startup.h"

namespace Corvix {

void RegisterMotionComponents() {
  using Platform::ComponentRegistry;
  ComponentRegistry::Register<AutoMoveAlways>("Corvix.AutoMoveAlways");
  ComponentRegistry::Register<AutoMoveOnView>("Corvix.AutoMoveOnView");
  ComponentRegistry::Register<AutoRotateAlways>("Corvix.AutoRotateAlways");
  ComponentRegistry::Register<AutoRotateOnView>("Corvix.AutoRotateOnView");
  ComponentRegistry::Register<AutoScaleAlways>("Corvix.AutoScaleAlways");
  ComponentRegistry::Register<AutoScaleOnView>("Corvix.AutoScaleOnView");
  ComponentRegistry::Register<UiAutoMove>("Corvix.UiAutoMove");
  ComponentRegistry::Register<AutoMoveBroadcaster>("Corvix.AutoMoveBroadcaster");
  ComponentRegistry::Register<AutoRotateBroadcaster>("Corvix.AutoRotateBroadcaster");
  ComponentRegistry::Register<AutoScaleBroadcaster>("Corvix.AutoScaleBroadcaster");

  // How an animation is stepped is chosen by type, not by a field: the Always form steps in
  // Update, the OnView form when a camera is about to draw its object. Their common base,
  // ColorAnimation3D, has no name of its own here.
  ComponentRegistry::Register<ColorAnimationAlways>("Corvix.ColorAnimationAlways");
  ComponentRegistry::Register<ColorAnimationOnView>("Corvix.ColorAnimationOnView");
  ComponentRegistry::Register<UiColorAnimation>("Corvix.UiColorAnimation");
  // This one is a plain component outside the broadcast registries, so ColorAnimationBroadcaster
  // does not reach it.
  ComponentRegistry::Register<OldUIColorAnimation>("Corvix.OldUIColorAnimation");
  // One broadcaster serves both renderers and graphics, while each of those kinds keeps a separate
  // registry.
  ComponentRegistry::Register<ColorAnimationBroadcaster>("Corvix.ColorAnimationBroadcaster");
  ComponentRegistry::Register<ColorSet>("Corvix.ColorSet");
  ComponentRegistry::Register<UiColorSet>("Corvix.UiColorSet");
  ComponentRegistry::Register<MaterialSet>("Corvix.MaterialSet");

  ComponentRegistry::Register<Shaker>("Corvix.Shaker");
  ComponentRegistry::Register<UiShaker>("Corvix.UiShaker");
  ComponentRegistry::Register<ShakerBroadcaster>("Corvix.ShakerBroadcaster");

  ComponentRegistry::Register<SimpleTransformer>("Corvix.SimpleTransformer");
  ComponentRegistry::Register<TransformerState>("Corvix.TransformerState");
  ComponentRegistry::Register<TransformerAgent>("Corvix.TransformerAgent");

  ComponentRegistry::Register<EventTimer>("Corvix.EventTimer");
  ComponentRegistry::Register<Instantiator>("Corvix.Instantiator");
  ComponentRegistry::Register<MeshOverdraw>("Corvix.MeshOverdraw");
  ComponentRegistry::Register<MeshOverdrawer>("Corvix.MeshOverdrawer");
  // This only records the hook; the overdrawer object is made when the after-scene-load phase runs
  // it. Without that object, MeshOverdraw components would still be marked as seen, but nothing
  // would queue their second draw.
  Platform::Startup::Register(Platform::StartupPhase::AfterSceneLoad, "MeshOverdrawer.Initialize",
                              [] { MeshOverdrawer::Initialize(); });

  ComponentRegistry::Register<UiJuicyButton>("Corvix.UiJuicyButton");
  ComponentRegistry::Register<UIDragable>("Corvix.UIDragable");
  ComponentRegistry::Register<UIDragableMover>("Corvix.UIDragableMover");
  ComponentRegistry::Register<UIScrollOptimizer>("Corvix.UIScrollOptimizer");
}

}  // namespace Corvix
