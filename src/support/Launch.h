#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

class Prompter;
class TConfig;

// Opening addresses, documents and programs with what the system uses for them. `prompter`
// receives the question and the "Launch Error" messages (the program gives its window's message
// boxes).

// Opens a web page: an address of the settings, so only an http or https one, which the browser
// shows; anything else (a file, a program, a script) is refused with a message before any
// question. A bare "www.example.com" counts as http. With `askFirst` the user is asked "Connect to
// the Internet now?" and anything but Yes opens nothing. False when nothing was opened.
bool OpenWebAddress(const QString &address, Prompter &prompter, bool askFirst = false);
// The same for an address made here: http, https, or a "mailto:" one.
bool OpenWebAddress(const QUrl &url, Prompter &prompter, bool askFirst = false);
// Opens a document with its program.
bool LaunchFile(const QString &path, Prompter &prompter);
// Starts a program with arguments, detached from this one.
bool LaunchWithParameters(const QString &program, const QStringList &parameters,
                          Prompter &prompter);

// The Help menu's commands that leave the program.

// "mailto:" + the support address, with the subject "Rostavo Feedback"; an empty address when the
// setting is no plain mail address (one that would carry a subject, copies or attachments of its
// own, or a path).
QUrl FeedbackMailUrl(const QString &supportEmail);
// A mail to the support address of the settings; a setting that is no mail address is refused
// with a message. True when a mail was opened.
bool SendFeedbackMail(const TConfig &config, Prompter &prompter);
// "Email feedback": asks whether the user searched the help and web site first; Yes opens a mail
// to support. True when a mail was opened.
bool EmailFeedback(const TConfig &config, Prompter &prompter);
// "Rostavo on the web": the product's web page, without asking.
bool OpenProductWebPage(const TConfig &config, Prompter &prompter);
// "Other Orvanta software": the maker's web site after asking; when the user declines or no
// browser starts, the help page on reaching the maker instead.
bool OpenMakerWebSite(const TConfig &config, Prompter &prompter);
