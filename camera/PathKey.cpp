/*
 * Default-constructs a key from the member initialisers declared in its class.
 */
#include "camera/PathKey.h"

PathKey::PathKey() = default;
