// Registers the canvas, scaler, group and graphic components for prefabs.
#pragma once

namespace Platform {

/// Canvas, CanvasScaler, CanvasGroup, RectMask2D, Image, RawImage, Text, and their animatable
/// properties (colours, fill amount, group alpha).
void RegisterUiCoreComponents();

}  // namespace Platform
