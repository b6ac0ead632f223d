/*
 * Defines the shared settings record, which starts with its default values.
 */
#include "demo/DemoSettings.h"

DemoSettings demoSettings;
