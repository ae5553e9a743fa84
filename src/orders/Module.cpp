// The orders module.
