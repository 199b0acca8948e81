# Nothing to make: the script runs in a folder of its own because it saves a page.
