#pragma once

class KLLanguageTableViewController;

// Told by the language picker after the user chose a language (the pairs have changed already).
class KLLanguageTableViewControllerDelegate {
public:
    virtual ~KLLanguageTableViewControllerDelegate() = default;
    virtual void languageTableViewDidFinish(KLLanguageTableViewController* picker) = 0;
};
