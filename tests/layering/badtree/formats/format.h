// A format that is fine on its own.
