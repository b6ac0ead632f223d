/*
 * Defines the one global demoSettings object, which exists for the whole run.
 */
#include "shell/DemoSettings.h"

DemoSettings demoSettings;
