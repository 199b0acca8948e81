# Runs in a folder of its own: the FTP window may write there.
