/*
 * Defines the single state object the phases share, value-initialised by its empty braces.
 */
#include "shared_state.h"

SharedState Shared{};
