#pragma once

namespace ravelin {

// The sign-in state of this installation. needsSetup: an account is signed in but the
// root collection "users" holds no document for it.
enum class AuthStatus { loading, loggedOut, needsSetup, loggedIn };

} // namespace ravelin
