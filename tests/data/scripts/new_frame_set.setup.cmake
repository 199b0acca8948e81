# An empty folder of its own, for the saved set.
