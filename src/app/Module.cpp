// The app module.
