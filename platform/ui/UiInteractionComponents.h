// Registers the event system, raycaster, controls, scroll view and layout components for
// prefabs. RectMask2D belongs to the core UI set (RegisterUiCoreComponents).
#pragma once

namespace Platform {

/// EventSystem, GraphicRaycaster, Button, Toggle, ToggleGroup, InputField, ScrollRect,
/// HorizontalLayoutGroup, VerticalLayoutGroup, GridLayoutGroup, LayoutElement,
/// ContentSizeFitter.
void RegisterUiInteractionComponents();

}  // namespace Platform
