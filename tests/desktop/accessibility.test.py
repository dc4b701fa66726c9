#!/usr/bin/python3
# The program as a screen reader meets it: on a desktop with the accessibility
# bus turned on (as a screen reader does when it starts), the real program,
# started with no accessibility variable, is read through AT-SPI and driven
# with keys alone (xdotool, through the X server).
#
# Usage, on a desktop of its own with a session bus:
#   with-desktop.sh dbus-run-session -- /usr/bin/python3 accessibility.test.py PROGRAM [unittest args]

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import pyatspi
from gi.repository import GLib

PROGRAM = None

TAXPAYER = '12345679'
ACCOUNTANT = '98765434'

FIELD_NAMES = [
    'NIT del contribuyente',
    'Nombre o razón social del contribuyente',
] + [f'Contador autorizado {row}: {part}'
     for row in (1, 2, 3)
     for part in ('NIT', 'día de inicio', 'mes de inicio', 'año de inicio')] + [
    f'Contador revocado {row}: NIT' for row in (1, 2, 3)]

# Chromium gives a text field the role "text"; Qt gives a line edit the same.
TEXT_ROLES = (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY)


def xdo(*args):
    subprocess.run(['xdotool', *args], check=True)


def key(*keys):
    # The X server hands keys over in order, and the program reads them in
    # order: whoever needs a key to land somewhere new (a menu, a dialog)
    # waits for that first.
    for k in keys:
        xdo('key', '--clearmodifiers', k)


def wait(probe, timeout=30, what='condition'):
    end = time.monotonic() + timeout
    while True:
        try:
            value = probe()
        except Exception:  # an object went away while it was read
            value = None
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError(f'timed out waiting for {what}')
        time.sleep(0.2)


def within(probe, timeout):
    """Whether probe comes true within timeout seconds."""
    try:
        wait(probe, timeout)
        return True
    except AssertionError:
        return False


def walk(node, depth=0):
    """Every object under node, depth first, in document order."""
    if node is None or depth > 60:
        return
    yield node
    try:
        children = list(node)
    except Exception:
        return
    for child in children:
        yield from walk(child, depth + 1)


def role(node):
    try:
        return node.getRole()
    except Exception:
        return None


def has_state(node, state):
    try:
        return node.getState().contains(state)
    except Exception:
        return False


def find_all(root, roles, name=None):
    roles = roles if isinstance(roles, tuple) else (roles,)
    return [n for n in walk(root) if role(n) in roles and (name is None or n.name == name)]


def find(root, roles, name=None):
    found = find_all(root, roles, name)
    return found[0] if found else None


def text_of(node):
    try:
        t = node.queryText()
        return t.getText(0, t.characterCount)
    except NotImplementedError:
        return node.name


def enable_accessibility_bus():
    # What a screen reader does when it starts: the toolkits read this flag.
    subprocess.run(['gdbus', 'call', '--session', '--dest', 'org.a11y.Bus',
                    '--object-path', '/org/a11y/bus', '--method',
                    'org.freedesktop.DBus.Properties.Set', 'org.a11y.Status', 'IsEnabled',
                    '<true>'], check=True, stdout=subprocess.DEVNULL)


class FocusEvents:
    """The focus events the program sends on the bus, as a screen reader
    hears them: (role, name) of each object that takes the focus."""

    def __init__(self):
        self.heard = []
        pyatspi.Registry.registerEventListener(self.on_event, 'object:state-changed:focused')

    def on_event(self, event):
        if event.detail1:
            try:
                self.heard.append((event.source.getRole(), event.source.name))
            except Exception:  # the object went away
                pass

    def wait_for(self, wanted, what, timeout=30):
        if not self.arrives(wanted, timeout):
            raise AssertionError(f'no focus event for {what}; heard {self.heard}')

    def arrives(self, wanted, timeout):
        """Whether the event comes within timeout seconds."""
        end = time.monotonic() + timeout
        while wanted not in self.heard:
            if time.monotonic() > end:
                return False
            self.take()
            time.sleep(0.01)
        return True

    def forget(self):
        """Forgets what was heard so far, the events still on their way too."""
        self.take()
        self.heard.clear()

    def take(self):
        """Takes in the events that have come."""
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)


class ProgramTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        enable_accessibility_bus()
        cls.events = FocusEvents()
        cls.home = tempfile.mkdtemp(prefix='zeq-a11y-')
        env = dict(os.environ, HOME=cls.home, LANG='es_ES.UTF-8')
        # The program must turn the page's accessibility on by itself.
        for name in ('QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY', 'QT_LINUX_ACCESSIBILITY_ALWAYS_ON',
                     'QT_ACCESSIBILITY'):
            env.pop(name, None)
        if os.geteuid() == 0:
            env['QTWEBENGINE_DISABLE_SANDBOX'] = '1'  # the engine refuses its sandbox as root
        cls.process = subprocess.Popen([PROGRAM], env=env, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
        cls.app = wait(cls.find_app, 60, 'the program on the accessibility bus')
        wait(cls.main_frame, 60, 'the main window')
        wait(lambda: has_state(cls.main_frame(), pyatspi.STATE_ACTIVE), 30, 'an active window')

    @classmethod
    def tearDownClass(cls):
        cls.process.terminate()
        try:
            cls.process.wait(20)
        except subprocess.TimeoutExpired:
            cls.process.kill()
            cls.process.wait()
        shutil.rmtree(cls.home, ignore_errors=True)

    @staticmethod
    def find_app():
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == 'Zadevadizi57':
                return app
        return None

    @classmethod
    def main_frame(cls):
        for f in find_all(cls.app, pyatspi.ROLE_FRAME):
            if f.name.endswith('Zadevadizi57'):
                return f
        return None

    def document(self):
        return find(self.main_frame(), pyatspi.ROLE_DOCUMENT_WEB)

    def fields(self):
        return find_all(self.document(), TEXT_ROLES)

    def field(self, name):
        return wait(lambda: find(self.document(), TEXT_ROLES, name), 30, f'field {name!r}')

    def focused(self):
        """The object that has the keyboard focus, anywhere in the program: the
        innermost one, since the view holding the page is focused too."""
        last = None
        for node in walk(self.app):
            if has_state(node, pyatspi.STATE_FOCUSED) and role(node) not in (
                    pyatspi.ROLE_FRAME, pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT):
                last = node
        return last

    def focused_name(self):
        node = self.focused()
        return (role(node), node.name) if node else None

    def wait_focus(self, node_role, name, what, timeout=15):
        try:
            wait(lambda: self.focused_name() == (node_role, name), timeout, what)
        except AssertionError:
            node = self.focused()
            raise AssertionError(f'timed out waiting for {what}; the focus is on '
                                 f'{(node.getRoleName(), node.name) if node else None}') from None

    def alert(self):
        for node in walk(self.app):
            if role(node) == pyatspi.ROLE_ALERT and has_state(node, pyatspi.STATE_SHOWING):
                return node
        return None

    def alert_text(self, box):
        # The message is the box's one label that is not empty.
        texts = [text_of(n) for n in find_all(box, pyatspi.ROLE_LABEL) if text_of(n)]
        self.assertEqual(len(texts), 1, texts)
        return texts[0]

    def new_form(self):
        # A fresh form is known by its first field taking the cursor. A
        # Wayland compositor gives the keyboard back to the window a moment
        # after a box closes, and drops a key sent sooner: then Ctrl+N goes
        # again, until the form comes or the deadline passes.
        wait(lambda: has_state(self.main_frame(), pyatspi.STATE_ACTIVE), 30, 'an active window')
        first = (pyatspi.ROLE_TEXT, FIELD_NAMES[0])
        end = time.monotonic() + 60
        self.events.forget()
        key('ctrl+n')
        while not self.events.arrives(first, 10):
            if time.monotonic() > end:
                raise AssertionError(f'no fresh form after Ctrl+N; heard {self.events.heard}')
            key('ctrl+n')
        wait(lambda: len(self.fields()) == 17 and all(
            text_of(f) == '' for f in self.fields()[:2]), 30, 'a fresh form')
        wait(lambda: has_state(self.main_frame(), pyatspi.STATE_ACTIVE), 30, 'an active window')

    def showing_dialog(self, name):
        return any(has_state(d, pyatspi.STATE_SHOWING)
                   for d in find_all(self.app, pyatspi.ROLE_DIALOG, name))

    @staticmethod
    def close_with(k, still_there, what, timeout=60):
        """Presses k to close a window. A Wayland compositor drops a key sent
        while it moves the keyboard to a surface that has just appeared (the
        window itself, or the completer's list under a field): while the
        window is still there a few seconds later, the key goes again."""
        end = time.monotonic() + timeout
        key(k)
        while not within(lambda: not still_there(), 5):
            if time.monotonic() > end:
                raise AssertionError(f'timed out waiting for {what}')
            key(k)

    def focus_field(self, name):
        # As a screen reader moves the focus: no click.
        node = self.field(name)
        node.queryComponent().grabFocus()
        self.wait_focus(role(node), name, f'focus on {name!r}')


class ScreenReaderTest(ProgramTest):
    def setUp(self):
        self.new_form()

    def test_each_field_has_its_own_name_and_generar_is_a_button(self):
        fields = self.fields()
        self.assertEqual([f.name for f in fields], FIELD_NAMES)
        for f in fields:
            self.assertTrue(has_state(f, pyatspi.STATE_EDITABLE), f.name)
            f.queryText()  # raises when the object has no text to read
        buttons = find_all(self.document(), pyatspi.ROLE_PUSH_BUTTON)
        self.assertEqual([b.name for b in buttons], ['Generar'])
        # Layout is not announced as tables.
        self.assertEqual(find_all(self.document(), (pyatspi.ROLE_TABLE, pyatspi.ROLE_TABLE_CELL)), [])

    def test_menu_items_are_named_by_their_text_alone(self):
        items = find_all(self.main_frame(), (pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM))
        names = [i.name for i in items]
        for expected in ('Nuevo', 'Abrir declaración...', 'Guardar', 'Imprimir...', 'Salir',
                         'Barra de herramientas', 'Acerca de Zadevadizi57...'):
            self.assertIn(expected, names)
        self.assertEqual([n for n in names if '\t' in n or '&' in n], [])

    # A field error is an alert whose whole text is read; when it closes the
    # cursor is back in the field.
    def test_error_is_an_alert_with_its_text_and_the_field_gets_the_focus_back(self):
        name = 'Contador autorizado 1: NIT'
        self.focus_field(name)
        xdo('type', '18')
        key('Tab')
        box = wait(self.alert, 30, 'the error box')
        self.assertEqual(self.alert_text(box),
                         'Error:\nEn el cuadro "Otorgo autorización" el NIT autorizado en el renglon 1'
                         ' posee un dígito verificador inválido.\nPor favor escribalo correctamente')
        self.close_with('Return', self.alert, 'the box to close')
        self.wait_focus(pyatspi.ROLE_TEXT, name, 'the focus back in the field')

    # Tab goes round the form's fields and Generar, and nowhere unseen.
    def test_tab_from_generar_goes_to_the_first_field(self):
        self.focus_field('Contador revocado 3: NIT')
        key('Tab')
        self.wait_focus(pyatspi.ROLE_PUSH_BUTTON, 'Generar', 'Generar')
        key('Tab')
        self.wait_focus(pyatspi.ROLE_TEXT, FIELD_NAMES[0], 'the first field')
        key('shift+Tab')
        self.wait_focus(pyatspi.ROLE_PUSH_BUTTON, 'Generar', 'Generar again')


class KeyboardAloneTest(ProgramTest):
    # Fill, generate, accept the folder, hear the message, open the
    # declaration again: keys only, everything read through the bus.
    def test_declaration_from_start_to_reopening(self):
        self.new_form()
        # A fresh form has the cursor in its first field.
        self.wait_focus(pyatspi.ROLE_TEXT, FIELD_NAMES[0], 'the first field')
        xdo('type', TAXPAYER)
        key('Tab')
        xdo('type', 'Ana Perez')
        key('Tab')
        xdo('type', ACCOUNTANT)
        # The default dates stay; on to Generar past the other rows.
        wait(lambda: text_of(self.field(FIELD_NAMES[2])) == ACCOUNTANT, 10, 'the accountant typed')
        for name in FIELD_NAMES[3:]:
            key('Tab')
            self.wait_focus(pyatspi.ROLE_TEXT, name, f'Tab to {name!r}')
        key('Tab')
        self.wait_focus(pyatspi.ROLE_PUSH_BUTTON, 'Generar', 'Tab to Generar')
        key('Return')

        # The folder dialog: its edit is named by its label; Enter accepts.
        dialog = wait(lambda: find(self.app, pyatspi.ROLE_DIALOG, 'Directorio Destino'), 30,
                      'the folder dialog')
        edit = wait(lambda: find(dialog, TEXT_ROLES), 10, 'the folder edit')
        self.assertEqual(edit.name, 'Ingrese el path del directorio donde se creara el archivo')
        self.assertEqual(text_of(edit), self.home + '/')
        self.wait_focus(pyatspi.ROLE_PUSH_BUTTON, 'OK', 'OK focused')
        self.close_with('Return', lambda: self.showing_dialog('Directorio Destino'),
                        'the folder dialog to close')

        box = wait(self.alert, 30, 'the message')
        message = self.alert_text(box)
        folder = os.path.join(self.home, TAXPAYER, '57')
        files = sorted(os.listdir(folder))
        self.assertEqual(len(files), 2, files)  # the sealed file and its viewable copy
        sealed = os.path.join(folder, files[0])
        self.assertIn(sealed, message)
        self.close_with('Return', self.alert, 'the message to close')
        self.wait_focus(pyatspi.ROLE_PUSH_BUTTON, 'Generar', 'the focus on Generar')

        self.new_form()
        # The cursor comes back to the field that had it.
        self.focus_field(FIELD_NAMES[5])
        key('ctrl+shift+o')
        opened = wait(lambda: find(self.app, pyatspi.ROLE_DIALOG, 'Abrir declaración'), 30,
                      'the open dialog')
        self.assertIsNotNone(opened)
        # Typed keys go to the dialog once it is active with its name field
        # focused. A Wayland compositor may still drop keys right after the
        # dialog (or the completer's list under the field) appears: the name
        # is typed again until the field shows it whole.
        name_field = wait(lambda: has_state(opened, pyatspi.STATE_ACTIVE) and next(
            (n for n in walk(opened)
             if role(n) == pyatspi.ROLE_TEXT and has_state(n, pyatspi.STATE_FOCUSED)), None),
            30, 'the name field of the open dialog')
        end = time.monotonic() + 60
        xdo('type', sealed)
        while not within(lambda: text_of(name_field) == sealed, 5):
            if time.monotonic() > end:
                raise AssertionError(f'the name field shows {text_of(name_field)!r}')
            key('ctrl+a')
            xdo('type', sealed)
        self.close_with('Return', lambda: self.showing_dialog('Abrir declaración'),
                        'the open dialog to close')
        try:
            wait(lambda: text_of(self.field(FIELD_NAMES[0])) == TAXPAYER, 30, 'the reopened form')
        except AssertionError:
            box = self.alert()
            raise AssertionError(
                f'no reopened form; box: {self.alert_text(box) if box else None}; dialogs: '
                f'{[d.name for d in find_all(self.app, pyatspi.ROLE_DIALOG)]}') from None
        self.assertEqual(text_of(self.field(FIELD_NAMES[1])), 'Ana Perez')
        self.assertEqual(text_of(self.field(FIELD_NAMES[2])), ACCOUNTANT)
        self.assertTrue(self.main_frame().name.startswith(files[0]))
        self.wait_focus(pyatspi.ROLE_TEXT, FIELD_NAMES[5], 'the field that had the focus')



class FocusHeardTest(ProgramTest):
    def assert_no_box_after_typing_in(self, name, value):
        """No box came from what went before: a key typed now reaches the
        field only once the page has run everything sent before it, and a
        box would hold the page until someone closed it."""
        key('End')
        xdo('type', 'x')
        wait(lambda: text_of(self.field(name)) == value + 'x', 30, 'the typed marker')
        self.assertIsNone(self.alert())
        key('BackSpace')
        wait(lambda: text_of(self.field(name)) == value, 30, 'the marker gone')

    def open_menu(self, k):
        """Opens a menu with its key. On a busy machine a menu opened by its
        key now and then closes again at once (the screen reader hears its
        first item, then the form): that is not what these tests are about,
        and the key goes again until a menu item has the focus. A menu bar
        left holding the keyboard is let go first, or it would take the key
        as its own."""
        def item_focused():
            return role(self.focused()) == pyatspi.ROLE_MENU_ITEM
        end = time.monotonic() + 60
        key(k)
        while not within(item_focused, 10):
            if time.monotonic() > end:
                raise AssertionError(f'no menu stays open for {k}; the focus is on '
                                     f'{self.focused_name()}')
            if role(self.focused()) == pyatspi.ROLE_MENU_BAR:
                key('Escape')
                wait(lambda: role(self.focused()) != pyatspi.ROLE_MENU_BAR, 10, 'the menu bar let go')
            key(k)

    def open_dialog(self, keys):
        """Opens a dialog through a menu or a shortcut: the item's key goes
        once the menu has the keyboard. Returns once the dialog has put the
        focus on one of its own controls."""
        for k in keys[:-1]:
            self.open_menu(k)
        key(keys[-1])
        dialog = wait(self.active_dialog, 30, 'the dialog')
        wait(lambda: any(has_state(n, pyatspi.STATE_FOCUSED) for n in walk(dialog)
                         if role(n) != pyatspi.ROLE_DIALOG), 30, 'the focus in the dialog')
        return dialog

    # At start and after Nuevo the cursor is in the first field, and the
    # event names it; the empty field, left, raises no box.
    def test_start_and_new_form_announce_the_first_field(self):
        first = (pyatspi.ROLE_TEXT, FIELD_NAMES[0])
        self.events.wait_for(first, 'the first field at start')
        self.events.forget()
        self.new_form()
        self.events.wait_for(first, 'the first field after Nuevo')
        key('Tab')
        self.events.wait_for((pyatspi.ROLE_TEXT, FIELD_NAMES[1]), 'the second field')
        self.assert_no_box_after_typing_in(FIELD_NAMES[1], '')

    def active_dialog(self):
        for node in find_all(self.app, pyatspi.ROLE_DIALOG):
            if has_state(node, pyatspi.STATE_ACTIVE):
                return node
        return None

    # When About, Vista preliminar or the print dialog closes, the cursor is
    # back in the field that had it, with its text, and the event names that
    # field: nothing unnamed is heard on the way back, and no box comes.
    def test_the_field_that_had_the_focus_has_it_after_a_dialog(self):
        name = 'Contador autorizado 2: NIT'
        dialogs = [
            (('alt+c', 'Return'), 'Acerca de Zadevadizi57'),
            (('alt+a', 'p'), 'Vista preliminar'),
            (('ctrl+p',), None),
        ]
        for value in ('', ACCOUNTANT):
            self.new_form()
            self.focus_field(name)
            if value:
                xdo('type', value)
                wait(lambda: text_of(self.field(name)) == value, 10, 'the value typed')
            for keys, title in dialogs:
                with self.subTest(value=value, dialog=title or 'print'):
                    dialog = self.open_dialog(keys)
                    if title:
                        self.assertEqual(dialog.name, title)
                    self.events.forget()
                    key('Escape')
                    wait(lambda: has_state(self.main_frame(), pyatspi.STATE_ACTIVE), 30,
                         'the window active again')
                    self.events.wait_for((pyatspi.ROLE_TEXT, name), 'the field again')
                    self.wait_focus(pyatspi.ROLE_TEXT, name, 'the focus in the field')
                    self.assertEqual(text_of(self.field(name)), value)
                    self.assert_no_box_after_typing_in(name, value)
                    unnamed = [r for r, n in self.events.heard if not n]
                    self.assertEqual(unnamed, [], self.events.heard)

    # Every control of the toolbar has a name; Generar has no second text of
    # its own read after its name.
    def test_controls_are_named_once(self):
        generar = wait(lambda: find(self.document(), pyatspi.ROLE_PUSH_BUTTON, 'Generar'), 30,
                       'Generar')
        self.assertEqual(generar.description, '')
        toolbar = find(self.main_frame(), pyatspi.ROLE_TOOL_BAR)
        unnamed = [n.getRoleName() for n in walk(toolbar)
                   if role(n) in (pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_PUSH_BUTTON,
                                  pyatspi.ROLE_TOGGLE_BUTTON) and not n.name]
        self.assertEqual(unnamed, [])


if __name__ == '__main__':
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
