/*
 * Builds the French sentence for a permission bar from the request's kind and the top document's
 * host.
 */
#include "shell/permissions/permission_prompt.hpp"

namespace shell::permissions {

std::string prompt_text(PermissionKind kind, std::string_view host, std::string_view other_site) {
    const std::string site(host);
    switch (kind) {
        case PermissionKind::Notifications: return site + " souhaite vous envoyer des notifications";
        case PermissionKind::Geolocation: return site + " souhaite connaître votre position";
        case PermissionKind::ClipboardRead:
            return site + " souhaite lire le contenu de votre presse-papiers";
        case PermissionKind::StorageAccess:
            // For storage access, the embedded site that asks comes first and the page's host
            // comes last, so both sites appear in the sentence.
            return std::string(other_site) + " souhaite utiliser ses cookies et ses données sur " +
                   site;
        case PermissionKind::MediaKeySystem:
            return site + " souhaite lire des contenus protégés (DRM)";
        case PermissionKind::ScreenCapture: return site + " souhaite voir le contenu de votre écran";
        case PermissionKind::Camera: return site + " souhaite utiliser votre caméra";
        case PermissionKind::Microphone: return site + " souhaite utiliser votre micro";
        case PermissionKind::DeviceInfo:
            return site + " souhaite connaître vos caméras et vos micros";
        case PermissionKind::PointerLock: return site + " souhaite masquer votre pointeur";
        case PermissionKind::Other: break;
    }
    // Other, and any value outside the listed kinds, gets this generic sentence, which names only
    // the host.
    return site + " demande une autorisation";
}

}  // namespace shell::permissions
