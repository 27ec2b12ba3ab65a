#include "platform/test_hooks.h"
