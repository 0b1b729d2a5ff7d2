/*
 * Keeps one promoted app's name, icon, platform and link as strings, its rank as a 64-bit integer
 * and two flags, each with a getter and a setter. A fresh app has rank 0 and both flags false, and
 * the class neither checks nor orders these values.
 */
#pragma once
#include <QString>
#include <QtGlobal>

// One promoted app, as a promotion list shows it.
class KLPromoApp {
public:
    const QString& name() const { return m_name; }
    void setName(const QString& value) { m_name = value; }
    const QString& icon() const { return m_icon; }
    void setIcon(const QString& value) { m_icon = value; }
    const QString& platform() const { return m_platform; }
    void setPlatform(const QString& value) { m_platform = value; }
    const QString& link() const { return m_link; }
    void setLink(const QString& value) { m_link = value; }
    qint64 rank() const { return m_rank; }
    void setRank(qint64 value) { m_rank = value; }
    bool isHouseApp() const { return m_isHouseApp; }
    void setIsHouseApp(bool value) { m_isHouseApp = value; }
    bool show() const { return m_show; }
    void setShow(bool value) { m_show = value; }

private:
    QString m_name;
    QString m_icon;
    QString m_platform;
    QString m_link;
    qint64 m_rank = 0;
    bool m_isHouseApp = false;
    bool m_show = false;
};
