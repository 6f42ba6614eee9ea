#!/usr/bin/python3
"""The Windows build under wine, held against the Linux build (scripts/windows.sh test runs it).

FROZE_LINUX_GAME and FROZE_WINDOWS_GAME name the folders of the two builds' froze and froze.exe
with the game's files; FROZE_WINDOWS_PACKAGE the folder of the zip and the installer. WINEPREFIX
is the build's wine folder; a test that installs makes a prefix of its own.
"""
import contextlib
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / 'tests/support'))
from harness import WAIT_LIMIT, VirtualDisplay, wait_until, xdg_environment  # noqa: E402
LINUX = pathlib.Path(os.environ.get('FROZE_LINUX_GAME', ROOT / 'build/game'))
WINDOWS = pathlib.Path(os.environ.get('FROZE_WINDOWS_GAME', ROOT / 'build-windows/game/game'))
PACKAGE = pathlib.Path(os.environ.get('FROZE_WINDOWS_PACKAGE', ROOT / 'build-windows/package'))
GAME_FILES = ('froze.bmp', 'win.bmp', 'froze.qvx')
SESSIONS = ROOT / 'tests/replay/sessions'


PREFIX = pathlib.Path(os.environ.get('WINEPREFIX', ROOT / 'build-windows/wine'))


def wine_environment(prefix=PREFIX):
    # wine spells file names in the locale's encoding: in the C locale it has none beyond ASCII.
    return dict(os.environ, WINEDEBUG='-all', WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d',
                WINEPREFIX=str(prefix), LC_ALL='C.UTF-8')


# One wineserver for every test, up with its session's services before the first: a server
# that ends three seconds after its last program starts anew with the next one, and a program
# that meets the session starting can hang or fail without a word.
own_server = False


def setUpModule():
    global own_server
    # Status 2: one is running already (scripts/windows.sh keeps one for its whole session).
    started = subprocess.run(['wineserver', '--persistent'], env=wine_environment(), stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
    if started.returncode not in (0, 2):
        raise AssertionError('wineserver --persistent: status %d' % started.returncode)
    own_server = started.returncode == 0
    # The session's services start with a new server's first program: one that ends while they
    # are still starting can hang at its end. A program that does nothing brings them up first.
    if own_server:
        subprocess.run(['wine', 'cmd', '/c', 'exit', '0'], env=wine_environment(), check=True, timeout=120)


def tearDownModule():
    if own_server:
        subprocess.run(['wineserver', '--kill'], env=wine_environment(), timeout=60)


def game_folder(parent, name, build, files=GAME_FILES):
    """A copy of one build's game in parent/name: the program and the game's files."""
    folder = pathlib.Path(parent) / name
    folder.mkdir(parents=True)
    program = 'froze.exe' if build == WINDOWS else 'froze'
    shutil.copy2(build / program, folder / program)
    for file in files:
        shutil.copy2(build / file, folder / file)
    return folder


def run(folder, arguments, stdin=b'', environment=None, timeout=120):
    """Runs the game copied into `folder` there; returns (status, stdout, stderr)."""
    if (folder / 'froze.exe').exists():
        command = ['wine', str(folder / 'froze.exe')] + arguments
        environment = environment or wine_environment()
    else:
        command = [str(folder / 'froze')] + arguments
    done = subprocess.run(command, cwd=folder, input=stdin, capture_output=True, timeout=timeout, env=environment)
    return done.returncode, done.stdout, done.stderr


# Whole runs whose every output must be the same byte for byte: (name, arguments, files the game
# folder starts with as {name: bytes} or None for the game's own, files the run writes).
FULL = {'froze.bmp': None, 'win.bmp': None, 'froze.qvx': None}
SAME_RUNS = [
    ('menus', ['--headless', '--trace=t.txt',
               '--keys=1 space enter text attrs up attrs enter text attrs down down enter enter text attrs shot:m.png'],
     FULL, ['t.txt', 'm.png']),
    ('a beginner game with sound', ['--headless', '--trace', 't.txt', '--wav', 's.wav', '--keys',
                                    '8 space wait:1 enter enter enter x*60 left*9 right*4 shot:g.png'],
     FULL, ['t.txt', 's.wav', 'g.png']),
    ('the practice game, MAME core', ['--headless', '--opl', 'mame', '--clock', '07:30:00', '--trace', 't.txt',
                                      '--wav', 's.wav', '--keys',
                                      '3 space down enter enter wait:2 left up up right*3 wait:5 q shot:p.png'],
     FULL, ['t.txt', 's.wav', 'p.png']),
    ('a level played in a window, replayed with sound',
     ['--headless', '--replay', str(SESSIONS / 'beginner_level.record'), '--trace', 't.txt', '--wav', 's.wav',
      '--keys', 'wait:20 shot:r.png'], FULL, ['t.txt', 's.wav', 'r.png']),
    ('keys from standard input', ['--headless', '--keys', '@-', '--trace', 't.txt'], FULL, ['t.txt']),
    ('an empty title picture, removed', ['--headless', '--trace', 't.txt', '--keys', '1 space text'],
     {'froze.bmp': b'', 'win.bmp': None, 'froze.qvx': None}, ['t.txt']),
    ('a song of garbage', ['--headless', '--trace', 't.txt', '--keys', '1 space enter text'],
     {'froze.bmp': None, 'win.bmp': None, 'froze.qvx': b'\x00QVX garbage' * 40}, ['t.txt']),
    ('no song', ['--headless', '--trace', 't.txt', '--keys', '1 space enter enter enter text'],
     {'froze.bmp': None, 'win.bmp': None}, ['t.txt']),
    ('a bad command line', ['--headless', '--clock', '25:00:00'], FULL, []),
    ('an unknown option', ['--fast'], FULL, []),
    ('version', ['--version'], FULL, []),
]
STANDARD_INPUT = b'1\nspace\ndown\ntext\nenter\nattrs\n'


class SameAsLinux(unittest.TestCase):
    """The same command gives the same bytes on Linux and on Windows."""

    def test_whole_runs_give_identical_output_trace_sound_and_pictures(self):
        for name, arguments, files, written in SAME_RUNS:
            with self.subTest(name), tempfile.TemporaryDirectory() as work:

                def run_in_a_new_folder(system, build):
                    folder = pathlib.Path(work) / system
                    shutil.rmtree(folder, ignore_errors=True)
                    folder = game_folder(work, system, build, [])
                    for file, content in files.items():
                        if content is None:
                            shutil.copy2(build / file, folder / file)
                        else:
                            (folder / file).write_bytes(content)
                    return (folder,) + run(folder, arguments, STANDARD_INPUT)
                linux, linux_status, linux_out, linux_err = run_in_a_new_folder('linux', LINUX)
                windows, windows_status, windows_out, windows_err = run_in_a_new_folder('windows', WINDOWS)
                self.assertEqual(windows_status, linux_status, 'Windows: %r Linux: %r' % (windows_err, linux_err))
                self.assertEqual(windows_out, linux_out)
                for file in written:
                    self.assertEqual((windows / file).read_bytes(), (linux / file).read_bytes(), file)
                present = sorted(p.name for p in linux.iterdir() if p.name != 'froze')
                self.assertEqual(sorted(p.name for p in windows.iterdir() if p.name != 'froze.exe'), present)

    def test_a_record_replays_identically_on_the_other_system(self):
        with tempfile.TemporaryDirectory() as work:
            linux = game_folder(work, 'linux', LINUX)
            windows = game_folder(work, 'windows', WINDOWS)
            keys = ['--keys', '2 space enter enter enter x*20 left*5 q up enter']
            for recorder, player in ((linux, windows), (windows, linux)):
                with self.subTest(recorded_in=recorder.name):
                    status, _, err = run(recorder, ['--headless', '--record', 'r.txt', '--trace', 't.txt'] + keys)
                    self.assertEqual(status, 0, err)
                    shutil.copy2(recorder / 'r.txt', player / 'r.txt')
                    status, _, err = run(player, ['--headless', '--replay', 'r.txt', '--trace', 'again.txt'])
                    self.assertEqual(status, 0, err)
                    self.assertEqual((player / 'again.txt').read_bytes(), (recorder / 't.txt').read_bytes())
            # The sessions recorded in a Linux window.
            for record in sorted(SESSIONS.glob('*.record')):
                with self.subTest(record.name):
                    status, _, err = run(windows, ['--headless', '--replay', str(record), '--trace', 'w.txt'])
                    self.assertNotEqual(status, 2, err)
                    self.assertEqual((windows / 'w.txt').read_bytes(), record.with_suffix('.trace').read_bytes())

    def test_names_beyond_ascii(self):
        with tempfile.TemporaryDirectory() as work:
            folders = []
            for system, build in (('linux', LINUX), ('windows', WINDOWS)):
                folder = game_folder(pathlib.Path(work) / system, 'Schneeflocken ❄ Zürich', build)
                status, out, err = run(folder, ['--headless', '--trace', 'spür ❄.txt', '--wav', 'klang ü.wav',
                                                '--keys', '1 space shot:bild-ü.png'])
                self.assertEqual(status, 0, err)
                folders.append((folder, out))
            (linux, linux_out), (windows, windows_out) = folders
            self.assertEqual(windows_out, linux_out)
            for name in ('spür ❄.txt', 'klang ü.wav', 'bild-ü.png'):
                self.assertEqual((windows / name).read_bytes(), (linux / name).read_bytes(), name)

    def test_started_without_standard_streams_as_explorer_starts_it(self):
        with tempfile.TemporaryDirectory() as work:
            windows = game_folder(work, 'windows', WINDOWS)
            linux = game_folder(work, 'linux', LINUX)
            keys = ['--keys', '1 space down enter text wait:3 attrs']
            # start hands the program no standard handles, and it has no console of its own.
            started = subprocess.run(['wine', 'start', '/wait', '/unix', str(windows / 'froze.exe'), '--headless',
                                      '--trace', 't.txt', '--wav', 's.wav'] + keys, cwd=windows,
                                     env=wine_environment(), capture_output=True, timeout=120)
            self.assertEqual(started.returncode, 0, started.stderr)
            status, _, err = run(linux, ['--headless', '--trace', 't.txt', '--wav', 's.wav'] + keys)
            for name in ('t.txt', 's.wav'):
                self.assertEqual((windows / name).read_bytes(), (linux / name).read_bytes(), name)

    def test_a_dump_in_the_console_it_was_started_from_reads_as_on_linux(self):
        # Started without standard handles from a console on a terminal: the dump goes through the
        # console, which takes the bytes in its output code page. In any but UTF-8 a shaded block
        # would come out as three other characters.
        with tempfile.TemporaryDirectory() as work:
            windows = game_folder(work, 'windows', WINDOWS)
            command = 'wine start /wait /unix %s --headless --keys "1 space text"' % (windows / 'froze.exe')
            console = subprocess.run(['script', '--quiet', '--return', '--command', command, '/dev/null'], cwd=windows,
                                     env=wine_environment(), stdin=subprocess.DEVNULL, capture_output=True,
                                     timeout=120)
            self.assertEqual(console.returncode, 0, console.stderr)
            _, linux, _ = run(game_folder(work, 'linux', LINUX), ['--headless', '--keys', '1 space text'])
        # The terminal's own controls (the console draws spaces as cursor moves) are left out.
        shown = re.sub(rb'\x1b\[[0-9;?]*[A-Za-z]|\x1b\][^\x07]*\x07', b'', console.stdout)
        self.assertIn(b'--- text 80x30 mode 12', shown)
        shade = '\u2591'.encode()
        self.assertGreater(linux.count(shade), 100)
        # The console shows the lines that fit on its terminal.
        self.assertGreater(shown.count(shade), linux.count(shade) // 2)

    def test_a_game_folder_beyond_260_characters(self):
        # Started from elsewhere: no system takes a working folder that long.
        deep = pathlib.Path(*(['a-folder-with-a-long-name-to-go-past-the-old-limit'] * 6))
        with tempfile.TemporaryDirectory() as work:
            folder = game_folder(work, deep, WINDOWS)
            self.assertGreater(len(str(folder)), 300)
            command = ['wine', str(folder / 'froze.exe'), '--headless', '--trace', str(folder / 't.txt'),
                       '--keys', '1 space shot:%s' % (folder / 'm.png')]
            windows = subprocess.run(command, cwd=work, capture_output=True, env=wine_environment(), timeout=120)
            self.assertEqual(windows.returncode, 0, windows.stderr)
            linux = game_folder(work, 'linux', LINUX)
            status, out, err = run(linux, ['--headless', '--trace', 't.txt', '--keys', '1 space shot:m.png'])
            self.assertEqual(windows.stdout, out)
            for name in ('t.txt', 'm.png'):
                self.assertEqual((folder / name).read_bytes(), (linux / name).read_bytes(), name)


def windows_path(path):
    """The name wine gives a Linux path."""
    return 'Z:' + str(path).replace('/', '\\')


class WindowsNames(unittest.TestCase):
    """Names as Windows spells them: network and device-namespace paths, devices, key files as
    Windows' editors save them, and messages that show paths as paths."""

    def test_paths_in_the_device_namespace_and_on_the_network_are_taken_whole(self):
        with tempfile.TemporaryDirectory() as work:
            windows = game_folder(work, 'windows', WINDOWS)
            linux = game_folder(work, 'linux', LINUX)
            whole = '\\\\?\\' + windows_path(windows) + '\\'
            keys = '1 space enter text shot:%sm.png' % whole
            status, out, err = run(windows, ['--headless', '--trace', whole + 't.txt', '--wav', whole + 's.wav',
                                             '--record', whole + 'r.txt', '--keys', keys])
            self.assertEqual(status, 0, err)
            linux_status, linux_out, _ = run(linux, ['--headless', '--trace', 't.txt', '--wav', 's.wav', '--record',
                                                     'r.txt', '--keys', '1 space enter text shot:m.png'])
            self.assertEqual(out, linux_out)
            for name in ('t.txt', 's.wav', 'm.png'):
                self.assertEqual((windows / name).read_bytes(), (linux / name).read_bytes(), name)
            status, _, err = run(windows, ['--headless', '--replay', whole + 'r.txt', '--trace', whole + 'again.txt'])
            self.assertEqual(status, 0, err)
            self.assertEqual((windows / 'again.txt').read_bytes(), (windows / 't.txt').read_bytes())
            # A share that is not there: the message names it as given, with no drive in front.
            status, _, err = run(windows, ['--headless', '--trace', r'\\nosuchserver\share\u1.txt',
                                           '--keys', '1 space'])
            self.assertEqual(status, 1, err)
            self.assertIn(b"cannot write the trace file '\\\\nosuchserver\\share\\u1.txt': ", err)

    def test_a_device_name_is_refused_as_an_output_and_nul_takes_it_away(self):
        with tempfile.TemporaryDirectory() as work:
            folder = game_folder(work, 'windows', WINDOWS)
            for arguments, device in ((['--trace', 'aux.txt'], b'AUX'), (['--trace', 'COM1'], b'COM1'),
                                      (['--record', 'con'], b'CON'), (['--wav', 'Lpt9.wav'], b'LPT9'),
                                      (['--trace', 'sub\\prn .log.txt'], b'PRN'),
                                      (['--keys', '1 space shot:com3.png'], b'COM3')):
                with self.subTest(arguments):
                    status, out, err = run(folder, ['--headless'] + arguments + (
                        [] if arguments[0] == '--keys' else ['--keys', '1 space']))
                    self.assertEqual(status, 1, err)
                    self.assertEqual(len(err.splitlines()), 1, err)
                    self.assertIn(device + b' is a Windows device, not a file', err)
            status, out, err = run(folder, ['--headless', '--trace', 'NUL', '--record', 'nul.txt', '--keys',
                                            '1 space text'])
            self.assertEqual((status, err), (0, b''))
            self.assertEqual(out, run(game_folder(work, 'linux', LINUX), ['--headless', '--keys', '1 space text'])[1])
            self.assertEqual(sorted(p.name for p in folder.iterdir()), sorted(('froze.exe',) + GAME_FILES))

    def test_key_files_as_windows_editors_save_them(self):
        keys = '1 space down text\r\n'
        files = {'plain.txt': keys.encode(), 'bom.txt': b'\xef\xbb\xbf' + keys.encode(),
                 'utf16.txt': keys.encode('utf-16'), 'utf16be.txt': keys.encode('utf-16-be')}
        with tempfile.TemporaryDirectory() as work:
            results = {}
            for system, build in (('linux', LINUX), ('windows', WINDOWS)):
                folder = game_folder(work, system, build)
                for name, content in files.items():
                    (folder / name).write_bytes(content)
                    results[system, name] = run(folder, ['--headless', '--keys', '@' + name])
            for name in files:
                with self.subTest(name):
                    self.assertEqual(results['windows', name], results['linux', name])
            self.assertEqual(results['linux', 'bom.txt'], results['linux', 'plain.txt'])
            self.assertEqual(results['linux', 'plain.txt'][0], 0)
            for name in ('utf16.txt', 'utf16be.txt'):
                self.assertEqual(results['linux', name][0], 2)
                self.assertEqual(results['linux', name][2],
                                 b"froze: key script file '%s': UTF-16 is not supported, save it as UTF-8\n"
                                 % name.encode())

    def test_messages_show_windows_paths_with_their_backslashes(self):
        with tempfile.TemporaryDirectory() as work:
            folder = game_folder(work, 'windows ❄', WINDOWS)
            status, _, err = run(folder, ['--headless', '--replay', 'nosuch.rec'])
            self.assertEqual(status, 2, err)
            self.assertIn(("'%s\\nosuch.rec'" % windows_path(folder)).encode(), err)
            self.assertNotIn(b'\\x', err)

    def test_help_describes_the_windows_folder(self):
        with tempfile.TemporaryDirectory() as work:
            status, windows, _ = run(game_folder(work, 'windows', WINDOWS), ['--help'])
            _, linux, _ = run(game_folder(work, 'linux', LINUX), ['--help'])
        self.assertEqual(status, 0)
        self.assertIn(b'the folder of\nfroze.exe', windows)
        self.assertNotIn(b'share', windows)
        # The options are the same.
        self.assertEqual(windows[windows.index(b'Paths given'):], linux[linux.index(b'Paths given'):])


class FilesRule(unittest.TestCase):
    """Only a regular empty file is ever deleted, on Windows' own terms."""

    def windows_game(self, work):
        return game_folder(work, 'game', WINDOWS, ['win.bmp', 'froze.qvx'])

    def test_a_read_only_empty_file_stays_and_reads_as_missing(self):
        with tempfile.TemporaryDirectory() as work:
            folder = self.windows_game(work)
            (folder / 'froze.bmp').write_bytes(b'')
            subprocess.run(['wine', 'cmd', '/c', 'attrib', '+r', 'froze.bmp'], cwd=folder, env=wine_environment(),
                           check=True, capture_output=True)
            status, out, _ = run(folder, ['--headless', '--keys', '1 space text'])
            self.assertEqual(status, 1)
            self.assertIn(b'File not found!', out)
            self.assertTrue((folder / 'froze.bmp').exists())

    def test_a_link_to_an_empty_file_stays_and_so_does_its_target(self):
        # wine shows a POSIX link as the file it leads to, not as a reparse point.
        with tempfile.TemporaryDirectory() as work:
            folder = self.windows_game(work)
            (pathlib.Path(work) / 'empty').write_bytes(b'')
            (folder / 'froze.bmp').symlink_to(pathlib.Path(work) / 'empty')
            status, out, _ = run(folder, ['--headless', '--keys', '1 space text'])
            self.assertEqual(status, 1)
            self.assertIn(b'File not found!', out)
            self.assertTrue((pathlib.Path(work) / 'empty').exists())
            self.assertTrue((folder / 'froze.bmp').is_symlink())

    def test_a_folder_in_place_of_a_picture_stays(self):
        with tempfile.TemporaryDirectory() as work:
            folder = self.windows_game(work)
            (folder / 'froze.bmp').mkdir()
            status, _, _ = run(folder, ['--headless', '--keys', '1 space text'])
            self.assertEqual(status, 1)
            self.assertTrue((folder / 'froze.bmp').is_dir())


class Package(unittest.TestCase):
    """The zip holds one program that needs no DLL and carries its icon and version; the installer
    installs and uninstalls cleanly."""

    def test_the_zip_holds_the_game_its_files_and_every_licence(self):
        archive, = PACKAGE.glob('froze-*-windows-x64.zip')
        names = zipfile.ZipFile(archive).namelist()
        top = names[0].split('/')[0]
        for name in ('froze.exe',) + GAME_FILES + ('README.txt', 'README.md', 'LICENSE.txt', 'COPYING.txt'):
            self.assertIn(top + '/' + name, names)
        # The README the game's screens name, whole, with the line ends Notepad has always read.
        readme = zipfile.ZipFile(archive).read(top + '/README.md')
        self.assertEqual(readme, (ROOT / 'README.md').read_bytes().replace(b'\n', b'\r\n'))
        licences = {name.split('/')[-1] for name in names if '/licences/' in name}
        for licence in ('SDL2', 'zlib', 'libpng', 'adplug', 'console-data', 'GPL-2', 'LGPL-2.1', 'mingw-w64',
                        'gcc-runtime'):
            self.assertIn(licence + '.txt', licences)
        self.assertFalse([name for name in names if name.lower().endswith('.dll')])
        with tempfile.TemporaryDirectory() as work:
            zipfile.ZipFile(archive).extractall(work)
            imports = subprocess.run(['x86_64-w64-mingw32-objdump', '-p', str(pathlib.Path(work) / top / 'froze.exe')],
                                     capture_output=True, text=True, check=True).stdout
            resources = subprocess.run(['wrestool', '-l', str(pathlib.Path(work) / top / 'froze.exe')],
                                       capture_output=True, text=True, check=True).stdout
        # Its icon at five sizes, its version information and its manifest.
        for kind in ('type=group_icon', 'type=version', '--type=24 '):
            self.assertIn(kind, resources)
        self.assertEqual(resources.count('[type=icon '), 5)
        dlls = {line.split()[-1].lower() for line in imports.splitlines() if 'DLL Name:' in line}
        system = {'advapi32.dll', 'gdi32.dll', 'imm32.dll', 'kernel32.dll', 'msvcrt.dll', 'ole32.dll', 'oleaut32.dll',
                  'setupapi.dll', 'shell32.dll', 'user32.dll', 'version.dll', 'winmm.dll'}
        self.assertLessEqual(dlls, system)

    def test_silent_install_start_and_uninstall_in_a_fresh_prefix(self):
        installer, = PACKAGE.glob('froze-*-setup.exe')
        with tempfile.TemporaryDirectory() as work:
            prefix = pathlib.Path(work) / 'prefix'
            shutil.copytree(PREFIX, prefix, symlinks=True)
            environment = wine_environment(prefix)
            drive = prefix / 'drive_c'
            target = drive / 'Games' / 'TundRalia FroZe'
            shutil.copy2(installer, drive / 'setup.exe')
            # As a script types it: /D= last and unquoted, spaces and all.
            subprocess.run(['wine', 'cmd', '/c', r'C:\setup.exe /S /D=C:\Games\TundRalia FroZe'], env=environment,
                           check=True, timeout=120)
            subprocess.run(['wineserver', '--wait'], env=environment, timeout=60)
            installed_files = sorted(str(path.relative_to(target)) for path in target.rglob('*') if path.is_file())
            archive, = PACKAGE.glob('froze-*-windows-x64.zip')
            packed = sorted(name.split('/', 1)[1] for name in zipfile.ZipFile(archive).namelist()
                            if not name.endswith('/'))
            self.assertEqual(installed_files, sorted(packed + ['uninstall.exe']))
            menu = list(drive.glob('users/*/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/TundRalia FroZe.lnk'))
            self.assertEqual(len(menu), 1)

            installed = subprocess.run(['wine', str(target / 'froze.exe'), '--headless', '--keys', '1 space text'],
                                       cwd=work, env=environment, capture_output=True, timeout=120)
            self.assertEqual(installed.returncode, 0, installed.stderr)
            linux = subprocess.run([str(LINUX / 'froze'), '--headless', '--data', str(LINUX), '--keys', '1 space text'],
                                   capture_output=True, timeout=120)
            self.assertEqual(installed.stdout, linux.stdout)
            # Each program in this prefix starts with no wineserver about to end: it has ended.
            subprocess.run(['wineserver', '--wait'], env=environment, timeout=60)

            # The player's own files beside the installed ones stay; the installed ones go.
            (target / 'licences' / 'my notes.txt').write_text('mine')
            (target / 'my-shot.png').write_bytes(b'mine')
            subprocess.run(['wine', str(target / 'uninstall.exe'), '/S'], env=environment, check=True, timeout=120)
            subprocess.run(['wineserver', '--wait'], env=environment, timeout=60)
            self.assertEqual(sorted(str(path.relative_to(target)) for path in target.rglob('*') if path.is_file()),
                             ['licences/my notes.txt', 'my-shot.png'])
            self.assertFalse(menu[0].exists())
            registry = (prefix / 'user.reg').read_text(errors='replace')
            self.assertNotIn('TundRalia FroZe', registry)


class Window(unittest.TestCase):
    """The window on a virtual screen with a window manager: it asks, it takes keys, it closes."""

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory()
        cls.screen = VirtualDisplay('1280x1024x24')
        # The window manager's log and settings stay in the test's folder, not in the home folder.
        cls.environment = dict(wine_environment(), DISPLAY=cls.screen.name, **xdg_environment(cls.work.name))
        config = pathlib.Path(cls.work.name) / 'openbox.xml'
        config.write_text('<?xml version="1.0" encoding="UTF-8"?>\n<openbox_config xmlns="http://openbox.org/3.4/rc">'
                          '<keyboard><keybind key="A-F4"><action name="Close"/></keybind></keyboard></openbox_config>\n')
        cls.window_manager = subprocess.Popen(['openbox', '--config-file', str(config)], env=cls.environment,
                                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    @classmethod
    def tearDownClass(cls):
        cls.window_manager.terminate()
        cls.window_manager.wait(timeout=60)
        cls.screen.close()
        cls.work.cleanup()

    @classmethod
    def xdotool(cls, arguments, wait=False):
        """xdotool's output; with `wait`, its output once it succeeds. Each call has a limit:
        `--sync` alone would wait for ever for a window that never comes."""
        def attempt():
            done = subprocess.run(['xdotool'] + arguments, env=cls.environment, capture_output=True, text=True,
                                  timeout=WAIT_LIMIT)
            return done if done.returncode == 0 or not wait else None
        return wait_until(attempt, 'xdotool %s to succeed' % ' '.join(arguments)).stdout

    def wait_for_trace(self, trace, text, seconds=60):
        wait_until(lambda: trace.exists() and text in trace.read_text(), '%r in the trace' % text, seconds,
                   lambda: ':\n' + (trace.read_text() if trace.exists() else ''))

    @contextlib.contextmanager
    def game_in_window(self, folder, trace):
        """froze.exe from `folder` in a window, with no sound device whatever the machine has, once
        it shows the speed question: the running game and its window."""
        game = subprocess.Popen(['wine', str(folder / 'froze.exe'), '--trace', str(trace)], cwd=folder,
                                env=dict(self.environment, SDL_AUDIODRIVER='none'), stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
        try:
            window = self.xdotool(['search', '--onlyvisible', '--name', 'FroZe'], wait=True).split()[0]
            self.wait_for_trace(trace, 'mode 12')
            yield game, window
        finally:
            if game.poll() is None:
                game.kill()

    def test_the_speed_question_shows_keys_arrive_and_closing_ends_with_status_0(self):
        folder = game_folder(self.work.name, 'game', WINDOWS)
        trace = folder / 'trace.txt'
        # No sound device: the game plays on and says so once.
        with self.game_in_window(folder, trace) as (game, window):
            shot = ROOT / 'build-windows' / 'window-speed-question.png'

            def colours_on_the_screen():
                subprocess.run(['import', '-window', 'root', str(shot)], env=self.environment, check=True)
                return int(subprocess.run(['convert', str(shot), '-format', '%k', 'info:'], capture_output=True,
                                          text=True, check=True).stdout)
            # The speed question's lines are drawn in the window: more than the black of an empty one.
            wait_until(lambda: colours_on_the_screen() > 2, "the speed question's lines on the screen")
            self.xdotool(['windowactivate', '--sync', window])
            # The program's clock runs at the wall clock's rate: between the two keys the program
            # time passed lies within what the wall clock can have seen, however loaded the machine.
            sent_3 = time.monotonic()
            self.xdotool(['key', '--window', window, '3'])
            self.wait_for_trace(trace, 'key 3')
            seen_3 = time.monotonic()
            time.sleep(3)  # a stretch long enough to tell a rate by
            sent_space = time.monotonic()
            self.xdotool(['key', '--window', window, 'space'])
            self.wait_for_trace(trace, 'key space')
            seen_space = time.monotonic()
            times = {line.split()[2]: float(line.split()[0]) for line in trace.read_text().splitlines()
                     if line.split()[1:2] == ['key']}
            program = times['space'] - times['3']
            self.assertGreaterEqual(program, 0.9 * (sent_space - seen_3))
            self.assertLessEqual(program, 1.1 * (seen_space - sent_3))
            self.xdotool(['key', 'alt+F4'])
            _, err = game.communicate(timeout=60)
        self.assertEqual(game.returncode, 0, err)
        self.assertTrue(trace.read_text().rstrip().endswith('end 0'), trace.read_text()[-200:])
        said = [line for line in err.decode(errors='replace').splitlines() if line.startswith('froze:')]
        self.assertEqual(len(said), 1, said)
        self.assertTrue(said[0].startswith('froze: no sound device'), said)

    def test_ctrl_c_ends_the_run_cleanly(self):
        # wine hands a POSIX SIGINT on as Ctrl+C to console programs alone: the same froze.exe,
        # marked as one, stands in for the window program attached to the console it started from.
        folder = game_folder(self.work.name, 'stopped', WINDOWS)
        program = bytearray((folder / 'froze.exe').read_bytes())
        subsystem = int.from_bytes(program[0x3c:0x40], 'little') + 24 + 68
        self.assertEqual(program[subsystem], 2)  # a window program, as built
        program[subsystem] = 3
        (folder / 'froze-console.exe').write_bytes(bytes(program))
        trace = folder / 'trace.txt'
        game = subprocess.Popen(['wine', str(folder / 'froze-console.exe'), '--trace', str(trace), '--record', 'r.txt'],
                                cwd=folder, env=self.environment, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            self.wait_for_trace(trace, 'mode 12')
            game.send_signal(2)
            _, err = game.communicate(timeout=60)
        finally:
            if game.poll() is None:
                game.kill()
        self.assertEqual(game.returncode, 0xC000013A & 0xFF, err)
        self.assertTrue(trace.read_text().endswith('end 130 ended by SIGINT\n'), trace.read_text()[-300:])
        # The record is finished: it replays to the same events, up to the end.
        status, _, err = run(folder, ['--headless', '--replay', 'r.txt', '--trace', 'again.txt'])
        self.assertEqual(status, 0, err)
        self.assertEqual((folder / 'again.txt').read_text().splitlines()[:-1], trace.read_text().splitlines()[:-1])

    def test_a_setting_changed_in_one_run_is_in_force_in_the_next(self):
        folder = game_folder(self.work.name, 'settings', WINDOWS)

        def settings_shown():
            status, out, err = run(folder, ['--settings-show'], environment=self.environment)
            self.assertEqual(status, 0, err)
            return out.decode(errors='replace').replace('\r\n', '\n')

        # The file in its Windows place, %APPDATA%\froze\froze.ini, whatever this prefix holds
        # there already, which stays as it was.
        where = settings_shown().splitlines()[0]
        self.assertTrue(where.startswith('settings file: '), where)
        windows_name = where[len('settings file: '):].removesuffix(' (not there yet)').strip('"\'')
        self.assertTrue(windows_name.endswith('\\froze\\froze.ini'), windows_name)
        unix_name = subprocess.run(['winepath', '-u', windows_name], env=wine_environment(), capture_output=True,
                                   text=True, check=True, timeout=60).stdout.strip()
        settings = pathlib.Path(unix_name)
        before = settings.read_bytes() if settings.exists() else None
        if before is not None:
            settings.unlink()
        self.addCleanup(lambda: settings.write_bytes(before) if before is not None else settings.unlink(missing_ok=True))
        self.assertIn('mute = no (default)\n', settings_shown())

        # One run in the window: F9 mutes it; the key after F9 shows in the trace once the window
        # has taken both; closing it keeps the change.
        trace = folder / 'trace.txt'
        with self.game_in_window(folder, trace) as (game, window):
            self.xdotool(['windowactivate', '--sync', window])
            self.xdotool(['key', '--window', window, 'F9'])
            self.xdotool(['key', '--window', window, '1'])
            self.wait_for_trace(trace, 'key 1')
            self.xdotool(['key', 'alt+F4'])
            _, err = game.communicate(timeout=60)
        self.assertEqual(game.returncode, 0, err)
        self.assertIn('mute = yes', settings.read_text(), 'the run kept no change')
        # The next run takes it.
        self.assertIn('mute = yes (settings file)\n', settings_shown())


if __name__ == '__main__':
    missing = [path for path in (LINUX / 'froze', WINDOWS / 'froze.exe') if not path.exists()]
    if missing:
        sys.exit('build both first: %s' % ', '.join(map(str, missing)))
    unittest.main(verbosity=2)
