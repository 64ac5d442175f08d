// The layer's texts in both languages. Kept as pairs of whole sentences so the translation
// file can take them over unchanged.
#include "runtime/security/securitytexts.h"

#include "runtime/security/securityservice.h"

namespace rt {

namespace {

// Turns the identifier of a message or of a SecurityError into the sentence shown to the user, in
// English or Afrikaans. Each public function looks up a pair of sentences in its own switch and
// hands it to pick(), which selects one by language number. The two members point at string
// literals, which live as long as the program, so a Pair can be returned by value without owning
// or freeing anything. No state is kept between calls, so there is no order of calls to observe.
// Markers such as %1 are returned unfilled; replacing them is left to the caller.
struct Pair
{
    const char *english;
    const char *afrikaans;
};

// The switch has no default on purpose of use: a compiler that warns about unhandled enumerators
// can then point at a SecurityText added without its sentences. Both languages of an entry must
// carry the same % markers, because the caller fills them without knowing which language was
// picked.
Pair textPair(SecurityText text)
{
    switch (text) {
    case SecurityText::AccessRestrictedCaption: return {"Access restricted", "Toegang beperk"};
    case SecurityText::AccessRestricted:
        return {"You do not have access to this part of the program.",
                "U het nie toegang tot hierdie deel van die program nie."};
    case SecurityText::LoginTitle: return {"Log in to %1", "Teken aan by %1"};
    case SecurityText::UserName: return {"User name:", "Gebruikersnaam:"};
    case SecurityText::Password: return {"Password:", "Wagwoord:"};
    case SecurityText::RepeatPassword: return {"Repeat the password:", "Herhaal die wagwoord:"};
    case SecurityText::OldPassword: return {"Old password:", "Ou wagwoord:"};
    case SecurityText::NewPassword: return {"New password:", "Nuwe wagwoord:"};
    case SecurityText::RepeatNewPassword:
        return {"Repeat the new password:", "Herhaal die nuwe wagwoord:"};
    case SecurityText::Ok: return {"OK", "OK"};
    case SecurityText::Cancel: return {"Cancel", "Kanselleer"};
    // Close answers the letter it has in every window; Delete never C or S, which close them.
    case SecurityText::Close: return {"&Close", "&Sluit"};
    case SecurityText::Save: return {"&Save", "&Stoor"};
    case SecurityText::FirstSupervisorTitle: return {"Create the supervisor", "Skep die toesighouer"};
    case SecurityText::FirstSupervisorIntro:
        // Adjacent literals are joined with nothing between them, so each broken piece needs its
        // blank at the end; without it two words would run together. The comma after the last
        // English piece is what starts the Afrikaans member.
        return {"There are no users yet. Enter the name and password of the supervisor, who "
                "manages the users and their access rights.",
                "Daar is nog geen gebruikers nie. Tik die naam en wagwoord van die toesighouer "
                "in, wat die gebruikers en hul toegangsregte bestuur."};
    case SecurityText::PasswordsDiffer:
        return {"The two passwords differ.", "Die twee wagwoorde verskil."};
    case SecurityText::TriesUsedUp:
        return {"The login failed too many times.", "Die aanteken het te veel kere misluk."};
    case SecurityText::ChangePasswordTitle: return {"Change password", "Verander wagwoord"};
    case SecurityText::PasswordChanged:
        return {"Your password has been changed.", "U wagwoord is verander."};
    case SecurityText::UsersTitle: return {"Users", "Gebruikers"};
    case SecurityText::Supervisor: return {"Supervisor", "Toesighouer"};
    case SecurityText::Insert: return {"&Insert", "&Voeg by"};
    // The & marks the access key. English uses N because C already belongs to Close; Afrikaans
    // uses R because V already belongs to the Insert entry.
    case SecurityText::Change: return {"Cha&nge", "Ve&rander"};
    case SecurityText::Delete: return {"&Delete", "S&krap"};
    case SecurityText::ConfirmRemove:
        return {"Do you want to remove the user %1?", "Wil u die gebruiker %1 verwyder?"};
    case SecurityText::Yes: return {"&Yes", "&Ja"};
    case SecurityText::No: return {"&No", "&Nee"};
    case SecurityText::UserFormTitle: return {"User", "Gebruiker"};
    case SecurityText::KeepPasswordHint:
        // This promise rests on SecurityService::updateUser, which keeps the stored password when
        // newPassword is empty.
        return {"Leave the password empty to keep the user's password.",
                "Laat die wagwoord leeg om die gebruiker se wagwoord te behou."};
    case SecurityText::RightsTitle: return {"Access rights for %1", "Toegangsregte vir %1"};
    case SecurityText::Procedure: return {"Procedure:", "Prosedure:"};
    case SecurityText::User: return {"User:", "Gebruiker:"};
    case SecurityText::TickAllows:
        return {"A ticked entry is allowed to the user; an entry without a tick is refused.",
                "'n Inskrywing met 'n regmerk word die gebruiker toegelaat; een sonder 'n regmerk word geweier."};
    case SecurityText::AccessRestrictedTo:
        return {"You do not have access to \"%1\". A supervisor can give you this right.",
                "U het nie toegang tot \"%1\" nie. 'n Toesighouer kan u hierdie reg gee."};
    case SecurityText::SupervisorsHaveAll:
        // A supervisor gets all "1" from userAllowed whatever flags are stored, so ticks set for
        // one would have no effect.
        return {"Supervisors may do everything; their rights are not set here.",
                "Toesighouers mag alles doen; hul regte word nie hier gestel nie."};
    case SecurityText::NoUsersToSet:
        return {"There are no users other than supervisors.",
                "Daar is geen gebruikers behalwe toesighouers nie."};
    case SecurityText::RightsSaved:
        return {"The rights have been saved.", "Die regte is gestoor."};
    case SecurityText::ErrorCaption: return {"Login security", "Aantekensekuriteit"};
    // In a Qt menu the part after the tab is shown in the shortcut column. It is only text there,
    // so the key named must be kept equal to the one that really opens the editor, in both
    // languages.
    case SecurityText::RightsCommand: return {"Access &Rights...\tCtrl+F8", "Toegangs&regte...\tCtrl+F8"};
    case SecurityText::NeedsRightFirst:
        // The marker %2 stands twice in each sentence; QString::arg replaces every occurrence of a
        // marker, so one argument fills both places.
        return {"%1 may not choose a data set (\"%2\", Access): without that right none of the other "
                "rights can be used. Tick it under \"%2\".",
                "%1 mag nie 'n datastel kies nie (\"%2\", Toegang): sonder daardie reg kan geen van die "
                "ander regte gebruik word nie. Merk dit onder \"%2\"."};
    case SecurityText::Help: return {"&Help", "&Hulp"};
    case SecurityText::UserDatabaseDamaged:
        return {"The user database %1 is damaged: its users are missing. Orva stops. Restore the "
                "file from a backup, or ask whoever looks after this computer for help.",
                "Die gebruikersdatabasis %1 is beskadig: sy gebruikers ontbreek. Orva stop. "
                "Herstel die lêer uit 'n rugsteun, of vra die persoon wat na hierdie rekenaar "
                "omsien om hulp."};
    case SecurityText::UserDatabaseOtherLayout:
        // The claim that the file was left unchanged relies on openSqliteSecurityStore refusing a
        // database with other columns before altering it.
        return {"The user database %1 belongs to another program or version: its tables have another "
                "layout. Orva has left it unchanged and stops. Move the file away, or restore the "
                "program directory from a backup.",
                "Die gebruikersdatabasis %1 behoort aan 'n ander program of weergawe: sy tabelle het "
                "'n ander uitleg. Orva het dit onveranderd gelaat en stop. Skuif die lêer weg, of "
                "herstel die programgids uit 'n rugsteun."};
    case SecurityText::NotSavedUserRemoved:
        return {"Nothing was saved: the user %1 has been removed by a supervisor at another station.",
                "Niks is gestoor nie: die gebruiker %1 is by 'n ander werkstasie deur 'n toesighouer verwyder."};
    case SecurityText::RemovedWhileLoggedIn:
        return {"The user %1 has been removed by a supervisor while logged in, so you are logged out "
                "and may do nothing more. Close Orva and log in as another user.",
                "Die gebruiker %1 is deur 'n toesighouer verwyder terwyl hy aangeteken was, dus is u "
                "afgeteken en mag u niks meer doen nie. Sluit Orva en teken aan as 'n ander gebruiker."};
    case SecurityText::LogoutNotRecorded:
        // The sentence puts its own full stop after %1, so a reason that ends in one would show
        // two.
        return {"You are logged out, but the log-out could not be recorded in the user database: %1.",
                "U is afgeteken, maar die afteken kon nie in die gebruikersdatabasis aangeteken word "
                "nie: %1."};
    }
    // Reached only by a value outside the enumeration, for example one cast from an integer. Empty
    // literals rather than null pointers keep the result a valid pair, and the caller gets an
    // empty text.
    return {"", ""};
}

// Works like textPair, but none of these sentences has a marker, so the result can be shown as it
// stands.
Pair errorPair(SecurityError error)
{
    switch (error) {
    case SecurityError::None: return {"", ""};
    case SecurityError::StoreFailed:
        return {"The user database cannot be read or written.",
                "Die gebruikersdatabasis kan nie gelees of geskryf word nie."};
    case SecurityError::NotLoggedIn: return {"Nobody is logged in.", "Niemand is aangeteken nie."};
    case SecurityError::NotSupervisor:
        return {"Only a supervisor may manage users and access rights.",
                "Slegs 'n toesighouer mag gebruikers en toegangsregte bestuur."};
    case SecurityError::EmptyName: return {"Type a user name.", "Tik 'n gebruikersnaam in."};
    case SecurityError::EmptyPassword: return {"Type a password.", "Tik 'n wagwoord in."};
    case SecurityError::ShortPassword:
        // The 8 is written out in both sentences and does not follow minimumPasswordLength;
        // whoever changes that constant must change the two texts as well.
        return {"A password needs at least 8 characters.",
                "'n Wagwoord moet minstens 8 karakters hê."};
    case SecurityError::NameTaken:
        return {"A user with this name already exists.",
                "'n Gebruiker met hierdie naam bestaan reeds."};
    case SecurityError::NoSuchUser:
        return {"This user no longer exists.", "Hierdie gebruiker bestaan nie meer nie."};
    case SecurityError::LastSupervisor:
        return {"The last supervisor cannot be removed or lose the supervisor right.",
                "Die laaste toesighouer kan nie verwyder word of die toesighouerreg verloor nie."};
    case SecurityError::OwnAccount:
        // The word "here" matters: users change their own password through changePassword, which
        // asks for the old one.
        return {"You cannot change your own rights, supervisor right or password here, nor "
                "remove yourself.",
                "U kan nie hier u eie regte, toesighouerreg of wagwoord verander of uself "
                "verwyder nie."};
    case SecurityError::WrongPassword:
        // One sentence covers both causes, so the answer does not reveal whether the name exists.
        // Keep it that way in both languages.
        return {"The user name or password is wrong.",
                "Die gebruikersnaam of wagwoord is verkeerd."};
    case SecurityError::LockedOut:
        // The waiting time is plain text in both languages and must be kept in step with the
        // lock-out rule by hand.
        return {"There were too many failed attempts. Try again in 5 minutes.",
                "Daar was te veel mislukte pogings. Probeer weer oor 5 minute."};
    case SecurityError::UsersExist:
        return {"Users already exist, so no first supervisor was created.",
                "Daar bestaan reeds gebruikers, dus is geen eerste toesighouer geskep nie."};
    case SecurityError::NotRecorded:
        // Worded for a refused login. SecurityService::logout also returns NotRecorded, though the
        // session has then ended; LogoutNotRecorded is the sentence for that case.
        return {"The login is refused because it cannot be recorded in the user database: the "
                "database cannot be written.",
                "Die aanteken word geweier omdat dit nie in die gebruikersdatabasis gestoor kan "
                "word nie: die databasis kan nie geskryf word nie."};
    }
    return {"", ""};
}

QString pick(const Pair &p, int language)
{
    // Only 2 selects Afrikaans; 0, 1 or 3 all give English, so an unknown number still yields a
    // readable text. The bytes must be decoded as UTF-8: the ê in "lêer" is the two bytes C3 AA,
    // which a Latin-1 conversion would show as two characters.
    return QString::fromUtf8(language == 2 ? p.afrikaans : p.english);
}

} // namespace

// For example, Save gives "&Stoor" for language 2 and "&Save" for any other number. The & is still
// in the result, so a place that does not interpret access keys would show it.
QString securityText(SecurityText text, int language)
{
    return pick(textPair(text), language);
}

QString securityErrorText(SecurityError error, int language)
{
    return pick(errorPair(error), language);
}

} // namespace rt
