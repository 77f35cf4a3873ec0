// The physics layers the gameplay code tests, looked up by name once, on first use.
#pragma once

class PhysicsLayer {
 public:
  static int Default();
  static int Ball();
  static int Basket();
  static int Block();
  static int Dynamite();
  static int Glass();
  static int DeathZone();
  static int Ground();
  static int Reward();
  static int Gem();
};
