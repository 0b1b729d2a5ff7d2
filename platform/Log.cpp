#include "platform/Log.h"

Q_LOGGING_CATEGORY(lcApp, "dragoman.app")
Q_LOGGING_CATEGORY(lcModel, "dragoman.model")
Q_LOGGING_CATEGORY(lcServices, "dragoman.services")
Q_LOGGING_CATEGORY(lcUi, "dragoman.ui")
Q_LOGGING_CATEGORY(lcPlatform, "dragoman.platform")
