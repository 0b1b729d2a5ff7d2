/*
 * Keeps the application id in process memory and reports activations. Each call bumps a stored
 * counter, then hands an activate_app report carrying the id to OutsideHit.
 */
#include "platform/outside/AppEvents.h"

#include "platform/UserDefaults.h"
#include "platform/outside/OutsideHit.h"

namespace {
QString g_applicationId;
const char* const kCountKey = "AppEventsActivations";
}

void AppEvents::setApplicationId(const QString& applicationId) { g_applicationId = applicationId; }

QString AppEvents::applicationId() { return g_applicationId; }

void AppEvents::activateApp()
{
    // The count is taken before sending, so it rises even when no host is set and the report stays
    // local.
    UserDefaults::standard().incrementInteger(kCountKey);
    QUrlQuery fields;
    fields.addQueryItem(QStringLiteral("event"), QStringLiteral("activate_app"));
    fields.addQueryItem(QStringLiteral("application_id"), g_applicationId);
    OutsideHit::send(QStringLiteral("AppEventsHost"), QStringLiteral("activities"), fields);
}

qint64 AppEvents::activationCount() { return UserDefaults::standard().integerForKey(kCountKey); }
