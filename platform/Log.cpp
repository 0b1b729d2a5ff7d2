/*
 * Defines the categories the header declares; each one enables info messages and above by default.
 */
#include "platform/Log.h"

Q_LOGGING_CATEGORY(lcApp, "dragoman.app", QtInfoMsg)
Q_LOGGING_CATEGORY(lcModel, "dragoman.model", QtInfoMsg)
Q_LOGGING_CATEGORY(lcServices, "dragoman.services", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUi, "dragoman.ui", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPlatform, "dragoman.platform", QtInfoMsg)
