// SPDX-License-Identifier: GPL-3.0-or-later
#include "x11windows.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// How deep below the root a client window may sit (frames of a window manager).
inline constexpr int kMaxTreeDepth = 6;
// The most 32-bit words any property read asks for (4096 bytes). Longer values come back cut.
inline constexpr std::uint32_t kMaxPropertyWords = 1024;

// xcb replies are malloc'ed, so each one is held with std::free as its deleter.
template <typename T> using TReply = std::unique_ptr<T, decltype(&std::free)>;

// Null when there is no QGuiApplication or it does not run on X11. Each public function then
// returns its empty result.
xcb_connection_t* Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// only_if_exists is 0, so the server creates the atom if it is missing. A failed request gives
// XCB_ATOM_NONE.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    TReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(strlen(name)), name),
            nullptr),
        &std::free);
    return reply ? reply->atom : XCB_ATOM_NONE;
}

// Interned once per ListX11Windows call and passed down, so the tree walk makes no intern
// requests.
struct TAtoms {
    xcb_atom_t pid, name, utf8, type, utility, toolbar, menu, dialog;
};

// Reads from offset 0 without deleting the property. A type mismatch or error gives a reply with
// no value, or a null reply.
TReply<xcb_get_property_reply_t> Property(xcb_connection_t* connection, xcb_window_t window,
                                          xcb_atom_t property, xcb_atom_t type) {
    return TReply<xcb_get_property_reply_t>(
        xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, window, property, type, 0, kMaxPropertyWords), nullptr),
        &std::free);
}

// Only 8-bit properties are text. The value length is in bytes, so embedded zeros are kept.
std::string PropertyText(const xcb_get_property_reply_t* reply) {
    if (!reply || reply->format != 8) return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(reply)),
                       static_cast<std::size_t>(xcb_get_property_value_length(reply)));
}

// _NET_WM_PID must be a 32-bit CARDINAL with at least one value (4 bytes). Otherwise the window
// counts as having no process.
bool ProcessIdOf(xcb_connection_t* connection, const TAtoms& atoms, xcb_window_t window,
                 qint64& pid) {
    auto reply = Property(connection, window, atoms.pid, XCB_ATOM_CARDINAL);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return false;
    pid = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return true;
}

// A window counts as a tool window if it is transient for another window. It also counts if any
// atom in _NET_WM_WINDOW_TYPE is utility, toolbar, menu or dialog. The byte length divided by 4
// gives the number of atoms.
bool IsToolWindow(xcb_connection_t* connection, const TAtoms& atoms, xcb_window_t window) {
    auto transient = Property(connection, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW);
    if (transient && xcb_get_property_value_length(transient.get()) >= 4) return true;
    auto types = Property(connection, window, atoms.type, XCB_ATOM_ATOM);
    if (!types || types->format != 32) return false;
    auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(types.get()));
    int count = xcb_get_property_value_length(types.get()) / 4;
    for (int i = 0; i < count; ++i)
        if (values[i] == atoms.utility || values[i] == atoms.toolbar || values[i] == atoms.menu ||
            values[i] == atoms.dialog)
            return true;
    return false;
}

// Collects the window's class, caption, size, tool-window flag and executable. The caption prefers
// the UTF-8 _NET_WM_NAME and falls back to WM_NAME. If the geometry request fails, width and
// height keep TWindowSnapshot's defaults.
TWindowSnapshot Snapshot(xcb_connection_t* connection, const TAtoms& atoms, xcb_window_t window,
                         qint64 pid, bool viewable) {
    TWindowSnapshot snapshot;
    snapshot.window = window;
    snapshot.processId = pid;
    snapshot.visible = viewable;
    std::string wmClass =
        PropertyText(Property(connection, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING).get());
    // WM_CLASS holds the instance and the class, each ended by a zero.
    std::size_t split = wmClass.find('\0');
    // For "xterm\0XTerm\0" the split is at 5, giving "XTerm\0"; its trailing zero is removed next.
    // A value with no zero is taken whole.
    snapshot.className = split == std::string::npos ? wmClass : wmClass.substr(split + 1);
    if (!snapshot.className.empty() && snapshot.className.back() == '\0')
        snapshot.className.pop_back();
    snapshot.caption = PropertyText(Property(connection, window, atoms.name, atoms.utf8).get());
    if (snapshot.caption.empty())
        snapshot.caption =
            PropertyText(Property(connection, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING).get());
    TReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr),
        &std::free);
    if (geometry) {
        snapshot.width = geometry->width;
        snapshot.height = geometry->height;
    }
    snapshot.toolWindow = IsToolWindow(connection, atoms, window);
    snapshot.executablePath = ProcessExecutable(pid);
    return snapshot;
}

// Walks the window tree depth-first. Depth 0 lists the root's children, and children deeper than
// kMaxTreeDepth levels are never listed. Input-only windows are skipped, since they have no
// content.
void Walk(xcb_connection_t* connection, const TAtoms& atoms, xcb_window_t window, int depth,
          qint64 ownPid, std::vector<TWindowSnapshot>& found) {
    if (depth > kMaxTreeDepth) return;
    TReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr), &std::free);
    if (!tree) return;
    xcb_window_t* children = xcb_query_tree_children(tree.get());
    int count = xcb_query_tree_children_length(tree.get());
    for (int i = 0; i < count; ++i) {
        xcb_window_t child = children[i];
        TReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(connection,
                                            xcb_get_window_attributes(connection, child), nullptr),
            &std::free);
        if (!attributes || attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY) continue;
        bool viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        qint64 pid = 0;
        // A window owned by another process is recorded and not descended into. Windows without a
        // PID, or with our own, are searched below instead.
        if (ProcessIdOf(connection, atoms, child, pid) && pid != ownPid) {
            found.push_back(Snapshot(connection, atoms, child, pid, viewable));
            continue; // its own children are its business
        }
        // Frames of a window manager, and our own windows that may hold a hosted one.
        if (viewable) Walk(connection, atoms, child, depth + 1, ownPid, found);
    }
}

} // namespace

bool X11Available() {
    return Connection() != nullptr;
}

// Reads the /proc/<pid>/exe link. A non-positive PID, or a link that cannot be read, gives an
// empty string.
std::string ProcessExecutable(qint64 processId) {
    if (processId <= 0) return {};
    QString target = QFileInfo(QStringLiteral("/proc/%1/exe").arg(processId)).symLinkTarget();
    return target.toStdString();
}

// Walks every screen's root with our own PID excluded. Without an X11 connection the list is
// empty.
std::vector<TWindowSnapshot> ListX11Windows() {
    std::vector<TWindowSnapshot> found;
    xcb_connection_t* connection = Connection();
    if (!connection) return found;
    TAtoms atoms{Atom(connection, "_NET_WM_PID"),
                 Atom(connection, "_NET_WM_NAME"),
                 Atom(connection, "UTF8_STRING"),
                 Atom(connection, "_NET_WM_WINDOW_TYPE"),
                 Atom(connection, "_NET_WM_WINDOW_TYPE_UTILITY"),
                 Atom(connection, "_NET_WM_WINDOW_TYPE_TOOLBAR"),
                 Atom(connection, "_NET_WM_WINDOW_TYPE_MENU"),
                 Atom(connection, "_NET_WM_WINDOW_TYPE_DIALOG")};
    const xcb_setup_t* setup = xcb_get_setup(connection);
    for (xcb_screen_iterator_t screen = xcb_setup_roots_iterator(setup); screen.rem;
         xcb_screen_next(&screen))
        Walk(connection, atoms, screen.data->root, 0, QCoreApplication::applicationPid(), found);
    return found;
}

// The window's parent in the X tree, or 0 without a connection or when the query fails.
quint64 X11ParentWindow(quint64 window) {
    xcb_connection_t* connection = Connection();
    if (!connection) return 0;
    TReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(
            connection, xcb_query_tree(connection, static_cast<xcb_window_t>(window)), nullptr),
        &std::free);
    return tree ? tree->parent : 0;
}

// A window exists when the server answers a request for its attributes.
bool X11WindowExists(quint64 window) {
    xcb_connection_t* connection = Connection();
    if (!connection) return false;
    TReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, static_cast<xcb_window_t>(window)),
            nullptr),
        &std::free);
    return attributes != nullptr;
}

// Reparents the window to the first screen's root at place's position; place's size is not used.
// The flush sends the request at once, not at the next event-loop pass.
void X11ReleaseWindow(quint64 window, const QRect& place) {
    xcb_connection_t* connection = Connection();
    if (!connection || !X11WindowExists(window)) return;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_reparent_window(connection, static_cast<xcb_window_t>(window), screen->root,
                        static_cast<std::int16_t>(place.x()), static_cast<std::int16_t>(place.y()));
    xcb_flush(connection);
}
