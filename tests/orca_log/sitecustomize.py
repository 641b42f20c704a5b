# Loaded by the Orca that screen_reader_orca.sh starts (through PYTHONPATH):
# Orca writes its debug log through a buffered file, so the test would read
# what Orca said only when a buffer fills. Opened line-buffered instead.
import builtins
import os

_open = builtins.open
_log = os.environ.get ("GLIMT_ORCA_LOG")


def _open_line_buffered (file, mode="r", *args, **kwargs):
    if _log and file == _log and "w" in mode and not args and "buffering" not in kwargs:
        kwargs["buffering"] = 1
    return _open (file, mode, *args, **kwargs)


builtins.open = _open_line_buffered
