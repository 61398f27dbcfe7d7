/*
 * Gives the phases' common state its single definition, which the header only declares.
 */
#include "state/shared_state.h"

SharedState Shared{};
