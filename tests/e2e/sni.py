#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A small StatusNotifierItem world on the session bus, for the end-to-end tests.

  sni.py watcher READY      a StatusNotifierWatcher with a host of its own; writes READY once
                            it owns its name
  sni.py item               the first registered item, as "service/path"
  sni.py props ITEM         the item's properties that matter, one "name=value" a line
  sni.py layout ITEM        the labels of the item's exported menu, one a line
  sni.py call ITEM METHOD   Activate, SecondaryActivate or ContextMenu at (0, 0); prints seconds
  sni.py click ITEM LABEL   a dbusmenu "clicked" event on the entry labelled LABEL
  sni.py count ITEM SECONDS how many NewIcon and NewToolTip signals came meanwhile (prints
                            "listening" first, once they are being watched)
"""
import sys
import time

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

WATCHER = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"
ITEM_IFACE = "org.kde.StatusNotifierItem"
MENU_IFACE = "com.canonical.dbusmenu"
PROPS = "org.freedesktop.DBus.Properties"

WATCHER_PROPERTIES_XML = """
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
"""


class Watcher(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, WATCHER_PATH)
        self.items = []

    @dbus.service.method(WATCHER, in_signature="s", out_signature="", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        # Qt names its own service; others pass only a path.
        entry = service if not service.startswith("/") else sender + service
        if "/" not in entry:
            entry += "/StatusNotifierItem"
        if entry not in self.items:
            self.items.append(entry)
            self.StatusNotifierItemRegistered(entry)

    @dbus.service.method(WATCHER, in_signature="s", out_signature="")
    def RegisterStatusNotifierHost(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemRegistered(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemUnregistered(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="")
    def StatusNotifierHostRegistered(self):
        pass

    def _properties(self):
        return {
            "RegisteredStatusNotifierItems": dbus.Array(self.items, signature="s"),
            "IsStatusNotifierHostRegistered": dbus.Boolean(True),
            "ProtocolVersion": dbus.Int32(0),
        }

    @dbus.service.method(PROPS, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self._properties()[name]

    @dbus.service.method(PROPS, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return self._properties()

    # Qt reads the properties through introspection, which dbus-python leaves out.
    @dbus.service.method(dbus.INTROSPECTABLE_IFACE, in_signature="", out_signature="s",
                         path_keyword="object_path", connection_keyword="connection")
    def Introspect(self, object_path, connection):
        xml = super().Introspect(object_path, connection)
        marker = '<interface name="%s">' % WATCHER
        return xml.replace(marker, marker + WATCHER_PROPERTIES_XML)

    def forget(self, name, old, new):
        if new:
            return
        for entry in [e for e in self.items if e.split("/")[0] == name]:
            self.items.remove(entry)
            self.StatusNotifierItemUnregistered(entry)


def run_watcher(ready):
    bus = dbus.SessionBus()
    watcher = Watcher(bus)
    bus.add_signal_receiver(watcher.forget, "NameOwnerChanged", "org.freedesktop.DBus")
    name = dbus.service.BusName(WATCHER, bus)  # owned while this lives
    with open(ready, "w") as f:
        f.write("ready\n")
    GLib.MainLoop().run()
    del name


def split(item):
    service, _, path = item.partition("/")
    return service, "/" + path


def item_object(bus, item):
    service, path = split(item)
    return service, bus.get_object(service, path)


def props(bus, item):
    _, obj = item_object(bus, item)
    values = obj.GetAll(ITEM_IFACE, dbus_interface=PROPS)
    tip = values.get("ToolTip")
    print("Id=%s" % values.get("Id", ""))
    print("Status=%s" % values.get("Status", ""))
    print("Menu=%s" % values.get("Menu", ""))
    print("ToolTipTitle=%s" % (tip[2] if tip else ""))
    print("ToolTipText=%s" % (tip[3] if tip else ""))
    pixmaps = values.get("IconPixmap", [])
    print("IconPixmaps=%s" % " ".join("%dx%d" % (p[0], p[1]) for p in pixmaps))
    print("IconName=%s" % values.get("IconName", ""))
    attention = values.get("AttentionIconPixmap", [])
    print("AttentionIconPixmaps=%s" % " ".join("%dx%d" % (p[0], p[1]) for p in attention))
    print("AttentionIconName=%s" % values.get("AttentionIconName", ""))


def menu(bus, item):
    service, obj = item_object(bus, item)
    path = obj.Get(ITEM_IFACE, "Menu", dbus_interface=PROPS)
    return bus.get_object(service, path)


def entries(bus, item):
    _, layout = menu(bus, item).GetLayout(0, -1, [], dbus_interface=MENU_IFACE)
    found = []
    for child in layout[2]:
        ident, properties, _ = child
        if properties.get("type") == "separator":
            found.append((int(ident), "-", properties))
        else:
            found.append((int(ident), str(properties.get("label", "")), properties))
    return found


def main():
    DBusGMainLoop(set_as_default=True)
    command = sys.argv[1]
    if command == "watcher":
        run_watcher(sys.argv[2])
        return
    bus = dbus.SessionBus()
    if command == "item":
        watcher = bus.get_object(WATCHER, WATCHER_PATH)
        items = watcher.Get(WATCHER, "RegisteredStatusNotifierItems", dbus_interface=PROPS)
        if not items:
            sys.exit(1)
        print(items[0])
    elif command == "props":
        props(bus, sys.argv[2])
    elif command == "layout":
        for _, label, properties in entries(bus, sys.argv[2]):
            flags = []
            if properties.get("enabled", True) is False:
                flags.append("disabled")
            print(label + ("" if not flags else " (" + ",".join(flags) + ")"))
    elif command == "call":
        _, obj = item_object(bus, sys.argv[2])
        start = time.monotonic()
        getattr(obj, sys.argv[3])(dbus.Int32(0), dbus.Int32(0), dbus_interface=ITEM_IFACE, timeout=30)
        print("%.3f" % (time.monotonic() - start))
    elif command == "click":
        target = sys.argv[3]
        for ident, label, _ in entries(bus, sys.argv[2]):
            if label == target:
                menu(bus, sys.argv[2]).Event(dbus.Int32(ident), "clicked", dbus.Int32(0, variant_level=1),
                                             dbus.UInt32(0), dbus_interface=MENU_IFACE)
                return
        sys.exit("no entry labelled " + target)
    elif command == "count":
        service, path = split(sys.argv[2])
        counts = {"NewIcon": 0, "NewToolTip": 0}

        def seen(*args, member=None):
            counts[member] += 1

        for name in counts:
            bus.add_signal_receiver(seen, name, ITEM_IFACE, None, path, member_keyword="member")
        loop = GLib.MainLoop()
        GLib.timeout_add(int(float(sys.argv[3]) * 1000), loop.quit)
        # The match rules are in place once the bus has answered a call after them.
        bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus").GetId(
            dbus_interface="org.freedesktop.DBus")
        print("listening", flush=True)
        loop.run()
        print("NewIcon=%d NewToolTip=%d" % (counts["NewIcon"], counts["NewToolTip"]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
