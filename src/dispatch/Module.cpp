// The dispatch module.
