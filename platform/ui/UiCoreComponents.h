// Registers the canvas, scaler, group, graphic and model stage components for prefabs.
#pragma once

namespace Platform {

/// Canvas, CanvasScaler, CanvasGroup, RectMask2D, SafeArea, Image, RawImage, Text, UiModelStage,
/// and their animatable properties (colours, fill amount, group alpha).
void RegisterUiCoreComponents();

}  // namespace Platform
