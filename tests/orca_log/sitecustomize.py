# Loaded by the Orca that screen_reader_orca.sh starts (through PYTHONPATH).
import builtins
import os

# Orca writes its debug log through a buffered file, so the test would read
# what Orca said only when a buffer fills. Opened line-buffered instead.
_open = builtins.open
_log = os.environ.get ("GLIMT_ORCA_LOG")


def _open_line_buffered (file, mode="r", *args, **kwargs):
    if _log and file == _log and "w" in mode and not args and "buffering" not in kwargs:
        kwargs["buffering"] = 1
    return _open (file, mode, *args, **kwargs)


builtins.open = _open_line_buffered

# Orca gives itself ten seconds to start (loading its settings, starting the
# speech server, registering its listeners one D-Bus call at a time) and ends
# itself when they pass, before it has said a word. On a busy machine the start
# has taken longer (seen: 10.0 s to the key listener on one core beside
# fourteen CPU hogs, whereupon Orca ended), and the test waited for speech that
# never came. The test watches for a hang itself: Orca silent for a minute ends
# it, with Orca's stacks and logs.
if _log:
    try:
        import orca.settings
        orca.settings.timeoutTime = 0
    except ImportError:
        pass
