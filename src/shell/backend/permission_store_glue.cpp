/*
 * Keeps one shared PermissionStore on each web context as object data under a fixed key, freed
 * with the context, and replays its notification answers to WebKit. attach_permission_store loads
 * the store from the data folder, or makes an in-memory one, and connects the
 * `initialize-notification-permissions` handler. permission_store_of hands callers that same
 * shared store, making an in-memory one when none was attached. At each emission the handler lists
 * the allowed and the refused notification origins from the store and passes both lists to WebKit.
 */
#include "shell/backend/permission_store_glue.hpp"

#include <string>
#include <vector>

#include "shell/runtime/backtrace.hpp"
#include "shell/runtime/callback_guard.hpp"

namespace shell::backend {

namespace {

constexpr const char* kStoreKey = "qel-permission-store";

using StoreHandle = std::shared_ptr<permissions::PermissionStore>;

// The object data holds a heap-allocated shared_ptr, so deleting it drops only the context's
// reference; copies handed out by permission_store_of keep the store alive after the context goes.
void free_handle(gpointer handle) { delete static_cast<StoreHandle*>(handle); }

// Prepending is constant time per origin, and one reverse at the end restores the store's order:
// origins a, b, c prepend to c, b, a and reverse back to a, b, c.
GList* security_origins(const std::vector<std::string>& origins) {
    GList* list = nullptr;
    for (const std::string& origin : origins) {
        list = g_list_prepend(list, webkit_security_origin_new_for_uri(origin.c_str()));
    }
    return g_list_reverse(list);
}

// Each element holds the one reference made by webkit_security_origin_new_for_uri, released here
// together with the list cells.
void free_origins(GList* list) {
    g_list_free_full(list, [](gpointer origin) {
        webkit_security_origin_unref(static_cast<WebKitSecurityOrigin*>(origin));
    });
}

void on_initialize_notification_permissions(WebKitWebContext* context, gpointer) {
    runtime::guard_callback([context] {
        const auto store = permission_store_of(context);
        using permissions::Decision;
        using permissions::PermissionKind;
        // Both lists are built from the store at each emission, so answers recorded since the
        // previous web-process launch are included.
        GList* allowed = security_origins(store->origins(PermissionKind::Notifications, Decision::Allowed));
        GList* refused = security_origins(store->origins(PermissionKind::Notifications, Decision::Refused));
        webkit_web_context_initialize_notification_permissions(context, allowed, refused);
        free_origins(allowed);
        free_origins(refused);
    });
}

}  // namespace

void attach_permission_store(WebKitWebContext* context,
                             const std::optional<std::filesystem::path>& data_folder) {
    StoreHandle store;
    if (data_folder) {
        auto loaded = permissions::PermissionStore::load(*data_folder / permissions::kPermissionFileName);
        // A load that reports a warning still yields a store: the warning goes to stderr and the
        // store is used as loaded.
        if (loaded.warning) runtime::write_to_stderr(*loaded.warning + "\n");
        store = std::make_shared<permissions::PermissionStore>(std::move(loaded.store));
    } else {
        store = std::make_shared<permissions::PermissionStore>(permissions::PermissionStore::in_memory());
    }
    // Setting data again under this key would run free_handle on the earlier handle, so each
    // context holds one store at a time.
    g_object_set_data_full(G_OBJECT(context), kStoreKey, new StoreHandle(std::move(store)), free_handle);
    g_signal_connect(context, "initialize-notification-permissions",
                     G_CALLBACK(on_initialize_notification_permissions), nullptr);
}

std::shared_ptr<permissions::PermissionStore> permission_store_of(WebKitWebContext* context) {
    auto* handle = static_cast<StoreHandle*>(g_object_get_data(G_OBJECT(context), kStoreKey));
    // A context never given a store gets an empty in-memory one, kept under the same key so that
    // later calls share it instead of each getting a fresh one.
    if (handle == nullptr) {
        auto made = std::make_shared<permissions::PermissionStore>(permissions::PermissionStore::in_memory());
        g_object_set_data_full(G_OBJECT(context), kStoreKey, new StoreHandle(made), free_handle);
        return made;
    }
    return *handle;
}

}  // namespace shell::backend
