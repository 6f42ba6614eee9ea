"""What the browser, Windows and benchmark scripts share: waiting for a state with a limit and a
reason, the processes a program started and their end, a virtual X display, and folders that keep
a program's profile out of the home folder."""
import os
import pathlib
import subprocess
import tempfile
import time

# How long a wait for a state may take before it fails: far longer than any takes on a machine
# with two busy cores, short enough that a state never reached is seen.
WAIT_LIMIT = 60
POLL = 0.05


def wait_until(condition, what, timeout=WAIT_LIMIT, describe=lambda: ''):
    """Polls `condition` until it returns something true, which it returns; fails saying `what`
    it waited for (and `describe()`) after `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError('waited %d s for %s in vain%s' % (timeout, what, describe()))
        time.sleep(POLL)


def descendants(pid):
    """Every process below `pid`, children and theirs."""
    parents = {}
    for stat in pathlib.Path('/proc').glob('[0-9]*/stat'):
        try:
            fields = stat.read_text().rsplit(')', 1)[1].split()
        except OSError:
            continue
        parents.setdefault(int(fields[1]), []).append(int(stat.parent.name))
    found, waiting = [], [pid]
    while waiting:
        children = parents.get(waiting.pop(), [])
        found += children
        waiting += children
    return found


def running(pid):
    return pathlib.Path('/proc/%d' % pid).exists()


def wait_for_end(pids, what):
    """Waits until none of `pids` runs any more."""
    wait_until(lambda: not any(running(pid) for pid in pids), what)


def command_line(pid):
    try:
        return pathlib.Path('/proc/%d/cmdline' % pid).read_bytes()
    except OSError:
        return b''


def process_name(pid):
    try:
        return pathlib.Path('/proc/%d/comm' % pid).read_text().strip()
    except OSError:
        return ''


def resident_kilobytes(pid):
    try:
        status = pathlib.Path('/proc/%d/status' % pid).read_text()
    except OSError:
        return 0
    return next((int(line.split()[1]) for line in status.splitlines() if line.startswith('VmRSS:')), 0)


def cpu_seconds(pids):
    total = 0.0
    for pid in pids:
        try:
            fields = pathlib.Path('/proc/%d/stat' % pid).read_text().rsplit(')', 1)[1].split()
        except OSError:
            continue
        total += (int(fields[11]) + int(fields[12])) / os.sysconf('SC_CLK_TCK')
    return total


class VirtualDisplay:
    """An X server of its own on a free display, up and taking connections once made: windows
    opened on it never show on the user's screen."""

    def __init__(self, size='1280x1024x24'):
        read, write = os.pipe()
        # The server writes its display number once it takes connections.
        self.server = subprocess.Popen(['Xvfb', '-displayfd', str(write), '-screen', '0', size, '-nolisten', 'tcp'],
                                       pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as numbers:
            number = numbers.readline().strip()
        if not number:
            self.server.wait(timeout=WAIT_LIMIT)
            raise RuntimeError('Xvfb would not start (status %s)' % self.server.returncode)
        self.name = ':' + number

    def close(self):
        self.server.terminate()
        self.server.wait(timeout=WAIT_LIMIT)


def xdg_environment(folder):
    """The XDG folders a program keeps its settings, caches, data and state in, inside `folder`."""
    return {'XDG_%s_HOME' % kind: os.path.join(str(folder), kind.lower())
            for kind in ('CONFIG', 'CACHE', 'DATA', 'STATE')}


def profile_folder(parent, label):
    """A new folder below `parent` for one program's files, and the environment that sends them
    there: its home, temporary and XDG folders, so that nothing lands in the user's home."""
    pathlib.Path(parent).mkdir(parents=True, exist_ok=True)
    folder = tempfile.mkdtemp(prefix=label + '-', dir=parent)
    environment = dict(os.environ, HOME=folder, TMPDIR=folder, XDG_RUNTIME_DIR=folder + '/runtime',
                       **xdg_environment(folder))
    os.mkdir(folder + '/runtime', 0o700)
    return folder, environment
