// The masterdata module.
