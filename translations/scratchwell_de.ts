<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>ClearReport</name>
    <message>
        <source>One file or folder could NOT be removed!!

Cause: </source>
        <translation>Eine Datei oder ein Ordner konnte NICHT entfernt werden!!

Grund: </translation>
    </message>
    <message>
        <source>Some files and/or folders could NOT be removed!!

Causes: </source>
        <translation>Einige Dateien und/oder Ordner konnten NICHT entfernt werden!!

Gründe: </translation>
    </message>
    <message>
        <source>
...and %1 more failed.</source>
        <translation>
...und %1 weitere schlugen fehl.</translation>
    </message>
    <message>
        <source>Scratchwell - Error:</source>
        <translation>Scratchwell - Fehler:</translation>
    </message>
</context>
<context>
    <name>MiniCaption</name>
    <message>
        <source> file(s)</source>
        <translation> Datei(en)</translation>
    </message>
    <message>
        <source> in </source>
        <translation> in </translation>
    </message>
    <message>
        <source> folder(s)</source>
        <translation> Ordner</translation>
    </message>
    <message>
        <source>Folders empty</source>
        <translation>Ordner leer</translation>
    </message>
    <message>
        <source>Kept in use: %1</source>
        <translation>In Benutzung, behalten: %1</translation>
    </message>
    <message>
        <source>Kept as changed lately: %1</source>
        <translation>Kürzlich geändert, behalten: %1</translation>
    </message>
</context>
<context>
    <name>MissingFolders</name>
    <message>
        <source>

This folder no longer exist.
Do you want to remove it from the specified temporary folders?</source>
        <translation>

Dieser Ordner existiert nicht mehr.
Möchten Sie ihn aus den angegebenen temporären Ordnern entfernen?</translation>
    </message>
    <message>
        <source>Scratchwell - Important:</source>
        <translation>Scratchwell - Wichtig:</translation>
    </message>
</context>
<context>
    <name>OutOfMemory</name>
    <message>
        <source>There is NOT enough memory to clear the folders!!

The clear stopped; nothing more was removed.</source>
        <translation>Es ist NICHT genug Speicher frei, um die Ordner zu leeren!!

Das Leeren wurde angehalten; nichts weiteres wurde entfernt.</translation>
    </message>
    <message>
        <source>There is NOT enough memory to scan the folders!!

The scan stopped; the counts are those of the last scan.</source>
        <translation>Es ist NICHT genug Speicher frei, um die Ordner zu durchsuchen!!

Die Suche wurde angehalten; die Zahlen sind die der letzten Suche.</translation>
    </message>
</context>
<context>
    <name>QtServices</name>
    <message>
        <source>The settings could NOT be saved!!

Cause: </source>
        <translation>Die Einstellungen konnten NICHT gespeichert werden!!

Grund: </translation>
    </message>
    <message>
        <source>Scratchwell - Error:</source>
        <translation>Scratchwell - Fehler:</translation>
    </message>
</context>
<context>
    <name>RefusalText</name>
    <message>
        <source>The folder is reached through a link that belongs to another user</source>
        <translation>Der Ordner ist über eine Verknüpfung eines anderen Benutzers erreichbar</translation>
    </message>
    <message>
        <source>The root folder is never cleared</source>
        <translation>Der Wurzelordner wird nie geleert</translation>
    </message>
    <message>
        <source>The home folder and the folders that hold it are never cleared</source>
        <translation>Der persönliche Ordner und die Ordner darüber werden nie geleert</translation>
    </message>
    <message>
        <source>System folders are never cleared</source>
        <translation>Systemordner werden nie geleert</translation>
    </message>
    <message>
        <source>The watched folder was replaced since the last scan</source>
        <translation>Der überwachte Ordner wurde seit der letzten Suche ersetzt</translation>
    </message>
    <message>
        <source>The folder is on another file system than its watched folder</source>
        <translation>Der Ordner liegt auf einem anderen Dateisystem als sein überwachter Ordner</translation>
    </message>
    <message>
        <source>The folder was moved out of the watched folder while it was being cleared</source>
        <translation>Der Ordner wurde aus dem überwachten Ordner verschoben, während er geleert wurde</translation>
    </message>
</context>
<context>
    <name>RefusedFolders</name>
    <message>
        <source>These folders are NOT watched and never cleared!!
</source>
        <translation>Diese Ordner werden NICHT überwacht und nie geleert!!
</translation>
    </message>
</context>
<context>
    <name>ShellErrorText</name>
    <message>
        <source>The file could not be run due to insufficient system memory or a corrupt program file</source>
        <translation>Die Datei konnte wegen zu wenig Arbeitsspeicher oder einer beschädigten Programmdatei nicht ausgeführt werden</translation>
    </message>
    <message>
        <source>File Not Found</source>
        <translation>Datei nicht gefunden</translation>
    </message>
    <message>
        <source>Invalid Path</source>
        <translation>Ungültiger Pfad</translation>
    </message>
    <message>
        <source>Sharing or protection error</source>
        <translation>Freigabe- oder Schutzverletzung</translation>
    </message>
    <message>
        <source>Separate data segments are required for each task </source>
        <translation>Für jede Aufgabe sind getrennte Datensegmente nötig </translation>
    </message>
    <message>
        <source>Insufficient memory to run the program</source>
        <translation>Zu wenig Speicher, um das Programm auszuführen</translation>
    </message>
    <message>
        <source>Incorrect Windows version</source>
        <translation>Falsche Windows-Version</translation>
    </message>
    <message>
        <source>Invalid Program File</source>
        <translation>Ungültige Programmdatei</translation>
    </message>
    <message>
        <source>Program file requires a different operating System </source>
        <translation>Die Programmdatei erfordert ein anderes Betriebssystem </translation>
    </message>
    <message>
        <source>Program requires MS-DOS 4.0</source>
        <translation>Das Programm erfordert MS-DOS 4.0</translation>
    </message>
    <message>
        <source>Unknown program file type</source>
        <translation>Unbekannter Programmdateityp</translation>
    </message>
    <message>
        <source>Windows prgram does not support protected memory mode</source>
        <translation>Das Windows-Programm unterstützt den geschützten Speichermodus nicht</translation>
    </message>
    <message>
        <source>Invalid use of data segments when loading a second instance of a program</source>
        <translation>Ungültige Verwendung von Datensegmenten beim Laden einer zweiten Programminstanz</translation>
    </message>
    <message>
        <source>Attempt to run a compressed program file</source>
        <translation>Versuch, eine komprimierte Programmdatei auszuführen</translation>
    </message>
    <message>
        <source>Invalid dynamic link library</source>
        <translation>Ungültige Programmbibliothek</translation>
    </message>
    <message>
        <source>Program requires Windows 32-bit extensions</source>
        <translation>Das Programm erfordert die Windows-32-Bit-Erweiterungen</translation>
    </message>
    <message>
        <source>No application found for this file</source>
        <translation>Kein Programm für diese Datei gefunden</translation>
    </message>
</context>
<context>
    <name>Startup</name>
    <message>
        <source>Scratchwell keeps watching your folders from the tray. Click its icon there to show the status window.</source>
        <translation>Scratchwell überwacht Ihre Ordner weiter aus dem Infobereich. Klicken Sie dort auf sein Symbol, um das Statusfenster anzuzeigen.</translation>
    </message>
    <message>
        <source>Scratchwell already active!!</source>
        <translation>Scratchwell läuft bereits!!</translation>
    </message>
    <message>
        <source>Scratchwell - Duplicate Instance...</source>
        <translation>Scratchwell - Doppelte Instanz...</translation>
    </message>
    <message>
        <source>Please configure this program...</source>
        <translation>Bitte richten Sie dieses Programm ein...</translation>
    </message>
    <message>
        <source>Scratchwell - Request:</source>
        <translation>Scratchwell - Aufforderung:</translation>
    </message>
    <message>
        <source>Scratchwell could NOT start!!

It cannot make sure that it runs only once: %1...</source>
        <translation>Scratchwell konnte NICHT starten!!

Es kann nicht sicherstellen, dass es nur einmal läuft: %1...</translation>
    </message>
    <message>
        <source>Scratchwell - Error:</source>
        <translation>Scratchwell - Fehler:</translation>
    </message>
</context>
<context>
    <name>VersionTexts</name>
    <message>
        <source>Version %1.%2.%3</source>
        <translation>Version %1.%2.%3</translation>
    </message>
    <message>
        <source>%1 Bit </source>
        <translation>%1 Bit </translation>
    </message>
</context>
<context>
    <name>scratchwell::CliText</name>
    <message>
        <source>try &apos;scratchwell-cli --help&apos;</source>
        <translation>siehe &apos;scratchwell-cli --help&apos;</translation>
    </message>
    <message>
        <source>cannot write the output: %1</source>
        <translation>die Ausgabe kann nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>Displays help on commandline options.</source>
        <translation>Zeigt die Hilfe zu den Befehlszeilenoptionen.</translation>
    </message>
    <message>
        <source>list: end each path with NUL, not newline.</source>
        <translation>list: jeden Pfad mit NUL statt mit einem Zeilenumbruch beenden.</translation>
    </message>
    <message>
        <source>Watch this folder instead of the configured ones (repeatable).</source>
        <translation>Diesen Ordner statt der eingerichteten überwachen (wiederholbar).</translation>
    </message>
    <message>
        <source>Keep files whose names end with EXT, instead of the configured exclusions (repeatable).</source>
        <translation>Dateien behalten, deren Namen auf EXT enden, statt der eingerichteten Ausnahmen (wiederholbar).</translation>
    </message>
    <message>
        <source>list: print what stays and why instead of what is found.</source>
        <translation>list: ausgeben, was bleibt und warum, statt was gefunden wurde.</translation>
    </message>
    <message>
        <source>Keep what changed less than MINUTES minutes ago (0: off), instead of the configured age.</source>
        <translation>Behalten, was sich vor weniger als MINUTES Minuten geändert hat (0: aus), statt des eingerichteten Alters.</translation>
    </message>
    <message>
        <source>Count and clear also files other programs hold open and folders they lock.</source>
        <translation>Auch Dateien zählen und leeren, die andere Programme geöffnet halten, und Ordner, die sie sperren.</translation>
    </message>
    <message>
        <source>status, list or clear.</source>
        <translation>status, list oder clear.</translation>
    </message>
    <message>
        <source>give exactly one command: status, list or clear</source>
        <translation>genau einen Befehl angeben: status, list oder clear</translation>
    </message>
    <message>
        <source>-0 goes with list only</source>
        <translation>-0 gibt es nur mit list</translation>
    </message>
    <message>
        <source>--kept goes with list only</source>
        <translation>--kept gibt es nur mit list</translation>
    </message>
    <message>
        <source>a --folder name could not be read exactly</source>
        <translation>ein Name bei --folder konnte nicht genau gelesen werden</translation>
    </message>
    <message>
        <source>no folder is configured; give one with --folder DIR or set one up in Scratchwell</source>
        <translation>kein Ordner eingerichtet; geben Sie einen mit --folder DIR an oder richten Sie einen in Scratchwell ein</translation>
    </message>
    <message>
        <source>ignoring watched folder %1: not an absolute path</source>
        <translation>überwachter Ordner %1 wird übergangen: kein absoluter Pfad</translation>
    </message>
    <message>
        <source>--exclude needs a non-empty EXT</source>
        <translation>--exclude braucht eine nicht leere EXT</translation>
    </message>
    <message>
        <source>refusing to watch %1: %2</source>
        <translation>%1 wird nicht überwacht: %2</translation>
    </message>
    <message>
        <source>watched folder %1 does not exist</source>
        <translation>überwachter Ordner %1 existiert nicht</translation>
    </message>
    <message>
        <source>cannot open watched folder %1: %2</source>
        <translation>überwachter Ordner %1 kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>refusing watched folder %1: %2</source>
        <translation>überwachter Ordner %1 wird abgelehnt: %2</translation>
    </message>
    <message>
        <source>cannot list %1: %2</source>
        <translation>%1 kann nicht aufgelistet werden: %2</translation>
    </message>
    <message>
        <source>none of the watched folders can be used</source>
        <translation>keiner der überwachten Ordner ist verwendbar</translation>
    </message>
    <message>
        <source>cannot remove %1: %2</source>
        <translation>%1 kann nicht entfernt werden: %2</translation>
    </message>
    <message>
        <source>

This program runs in a process namespace of its own (a sandbox or a container) and sees
no program outside it: files those programs hold open, their working folders and their
sockets are NOT kept. Locked folders and --keep-newer still keep what they keep.</source>
        <translation>

Dieses Programm läuft in einem eigenen Prozess-Namensraum (einer Sandbox oder einem Container)
und sieht kein Programm außerhalb: Dateien, die diese Programme geöffnet halten, ihre
Arbeitsordner und ihre Sockets werden NICHT behalten. Gesperrte Ordner und --keep-newer
behalten weiterhin, was sie behalten.</translation>
    </message>
    <message>
        <source>

/proc is mounted with hidepid: the programs of other users cannot be seen, so files
they hold open and their working folders are NOT kept (their locks and sockets are).</source>
        <translation>

/proc ist mit hidepid eingehängt: Die Programme anderer Benutzer sind nicht zu sehen, daher
werden Dateien, die sie geöffnet halten, und ihre Arbeitsordner NICHT behalten (ihre Sperren
und Sockets schon).</translation>
    </message>
    <message>
        <source>

/proc cannot be read: no open file, working folder, socket or lock can be seen, so
nothing in use is kept; only --keep-newer keeps anything.</source>
        <translation>

/proc kann nicht gelesen werden: Keine offene Datei, kein Arbeitsordner, kein Socket und keine
Sperre ist zu sehen, daher wird nichts Benutztes behalten; nur --keep-newer behält etwas.</translation>
    </message>
    <message>
        <source>Counts, lists or clears what lies below the folders Scratchwell watches. Clearing deletes
every file and sub-folder found; files whose names end with an excluded extension, the
folders that hold them and the watched folders themselves stay. Links below a watched
folder are never followed; a link on the way to a watched folder is followed only when
you or root own it. The root folder, your home folder, the folders that hold it and the
top-level system folders are never watched, and nothing on another file system below a
watched folder is entered.
What is still in use stays too and is not counted: files other programs hold open (in any
of their threads), the folders they work in, the files of live sockets, folders they lock
(with everything in them), and, with an age set, what changed more recently; so do the
folders that hold such entries. A folder a program merely reads is not in use. A clear
that kept anything says so in one line on standard error.

Commands:
  status   print the number of files and folders found
  list     print every path found, the folders first, one per line; names with
           control characters, backslashes or bytes that are not UTF-8 are quoted
           as a shell reads them back (-0: raw names, each ended by NUL)
           (with --kept: what stays instead, as REASON TAB PATH; the reasons are
           open, locked, newer and excluded)
  clear    delete what is found

One clear runs at a time: a clear waits while another runs, then scans afresh.

Exit status: 0 on success; 1 when anything found could not be removed, a folder could
not be listed, a watched folder was refused or none can be used, memory ran out, or the
output could not be written; 2 on a usage error, when no folder is configured or given,
or when a watched folder is one that is never watched; 75 when clear --no-wait found
another clear running.</source>
        <translation>Zählt, listet oder leert, was unter den Ordnern liegt, die Scratchwell überwacht. Leeren löscht
jede gefundene Datei und jeden Unterordner; Dateien, deren Namen auf eine ausgenommene Endung
enden, die Ordner, die sie enthalten, und die überwachten Ordner selbst bleiben. Verknüpfungen
unter einem überwachten Ordner werden nie verfolgt; eine Verknüpfung auf dem Weg zu einem
überwachten Ordner nur, wenn sie Ihnen oder root gehört. Der Wurzelordner, Ihr persönlicher
Ordner, die Ordner darüber und die obersten Systemordner werden nie überwacht, und nichts auf
einem anderen Dateisystem unter einem überwachten Ordner wird betreten.
Was noch benutzt wird, bleibt ebenfalls und wird nicht gezählt: Dateien, die andere Programme
geöffnet halten (in einem ihrer Threads), die Ordner, in denen sie arbeiten, die Dateien
lebender Sockets, Ordner, die sie sperren (samt Inhalt), und mit einem Alter, was sich kürzlich
geändert hat; ebenso die Ordner, die solche Einträge enthalten. Ein Ordner, den ein Programm
nur liest, ist nicht in Benutzung. Ein Leeren, das etwas behalten hat, sagt es in einer Zeile
auf der Standardfehlerausgabe.

Befehle:
  status   die Anzahl der gefundenen Dateien und Ordner ausgeben
  list     jeden gefundenen Pfad ausgeben, die Ordner zuerst, einen pro Zeile; Namen mit
           Steuerzeichen, umgekehrten Schrägstrichen oder Bytes, die kein UTF-8 sind, werden
           so in Anführung gesetzt, wie eine Shell sie zurückliest (-0: rohe Namen, jeder mit
           NUL beendet)
           (mit --kept: stattdessen, was bleibt, als GRUND TAB PFAD; die Gründe sind
           open, locked, newer und excluded)
  clear    löschen, was gefunden wurde

Es läuft immer nur ein Leeren: Ein Leeren wartet, solange ein anderes läuft, und sucht dann
neu.

Rückgabewert: 0 bei Erfolg; 1, wenn etwas Gefundenes nicht entfernt werden konnte, ein Ordner
nicht aufgelistet werden konnte, ein überwachter Ordner abgelehnt wurde oder keiner verwendbar
ist, der Speicher ausging oder die Ausgabe nicht geschrieben werden konnte; 2 bei falscher
Verwendung, wenn kein Ordner eingerichtet oder angegeben ist, oder wenn ein überwachter Ordner
einer ist, der nie überwacht wird; 75, wenn clear --no-wait ein anderes laufendes Leeren
vorfand.</translation>
    </message>
    <message>
        <source>clear: exit with 75 at once when another clear runs, instead of waiting for it.</source>
        <translation>clear: sofort mit 75 enden, wenn ein anderes Leeren läuft, statt darauf zu warten.</translation>
    </message>
    <message>
        <source>unknown command %1</source>
        <translation>unbekannter Befehl %1</translation>
    </message>
    <message>
        <source>--no-wait goes with clear only</source>
        <translation>--no-wait gibt es nur mit clear</translation>
    </message>
    <message>
        <source>--keep-newer needs a whole number of minutes from 0 to %1, not %2</source>
        <translation>--keep-newer braucht eine ganze Zahl von Minuten von 0 bis %1, nicht %2</translation>
    </message>
    <message>
        <source>not an existing folder: %1</source>
        <translation>kein vorhandener Ordner: %1</translation>
    </message>
    <message>
        <source>not an existing folder: %1 (%2)</source>
        <translation>kein vorhandener Ordner: %1 (%2)</translation>
    </message>
</context>
<context>
    <name>scratchwell::ContentsModel</name>
    <message>
        <source>True Size</source>
        <translation>Genaue Größe</translation>
    </message>
    <message>
        <source>Filename</source>
        <translation>Dateiname</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
</context>
<context>
    <name>scratchwell::frmAbout</name>
    <message>
        <source>About Scratchwell</source>
        <translation>Über Scratchwell</translation>
    </message>
    <message>
        <source>Feedback is always appreciated</source>
        <translation>Rückmeldungen sind immer willkommen</translation>
    </message>
    <message>
        <source>Okay, I&apos;ve memorized it...</source>
        <translation>Gut, ich habe es mir gemerkt...</translation>
    </message>
    <message>
        <source>Click to get rid of this window</source>
        <translation>Klicken, um dieses Fenster zu schließen</translation>
    </message>
    <message>
        <source>Standard E-mail program could not be executed...</source>
        <translation>Das Standard-E-Mail-Programm konnte nicht gestartet werden...</translation>
    </message>
    <message>
        <source>Sorry!! No can do...</source>
        <translation>Tut mir leid!! Geht nicht...</translation>
    </message>
</context>
<context>
    <name>scratchwell::frmClearBar</name>
    <message>
        <source>Clearing...</source>
        <translation>Wird geleert...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>%1 of %2 removed</source>
        <translation>%1 von %2 entfernt</translation>
    </message>
    <message>
        <source>Waiting...</source>
        <translation>Warten...</translation>
    </message>
    <message>
        <source>for another clear to end</source>
        <translation>bis ein anderes Leeren endet</translation>
    </message>
</context>
<context>
    <name>scratchwell::frmMore</name>
    <message>
        <source> Item(s)</source>
        <translation> Element(e)</translation>
    </message>
    <message>
        <source>Viewing folders:</source>
        <translation>Ordner ansehen:</translation>
    </message>
    <message>
        <source>Populating List...</source>
        <translation>Liste wird gefüllt...</translation>
    </message>
    <message>
        <source>Scratchwell - Execute Error:</source>
        <translation>Scratchwell - Fehler beim Öffnen:</translation>
    </message>
    <message>
        <source>Folder contents</source>
        <translation>Ordnerinhalt</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>Ö&amp;ffnen</translation>
    </message>
    <message>
        <source>Row commands</source>
        <translation>Zeilenbefehle</translation>
    </message>
    <message>
        <source>Totals</source>
        <translation>Summen</translation>
    </message>
</context>
<context>
    <name>scratchwell::frmOptions</name>
    <message>
        <source>You cannot add the root folder!!</source>
        <translation>Der Wurzelordner kann nicht hinzugefügt werden!!</translation>
    </message>
    <message>
        <source>You cannot add your home folder or a folder that holds it!!</source>
        <translation>Ihr persönlicher Ordner und die Ordner darüber können nicht hinzugefügt werden!!</translation>
    </message>
    <message>
        <source>You cannot add a system folder!!</source>
        <translation>Ein Systemordner kann nicht hinzugefügt werden!!</translation>
    </message>
    <message>
        <source>You cannot add a folder reached through a link of another user!!</source>
        <translation>Ein Ordner hinter der Verknüpfung eines anderen Benutzers kann nicht hinzugefügt werden!!</translation>
    </message>
    <message>
        <source>Scratchwell - Error:</source>
        <translation>Scratchwell - Fehler:</translation>
    </message>
    <message>
        <source>Scratchwell - Options error:</source>
        <translation>Scratchwell - Fehler in den Optionen:</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>B&amp;eenden</translation>
    </message>
    <message>
        <source>You must enter at least ONE Temporary Folder!!</source>
        <translation>Sie müssen mindestens EINEN temporären Ordner angeben!!</translation>
    </message>
    <message>
        <source>You must choose a valid soundfile if you want to play a sound whenerasing temporary folders!!</source>
        <translation>Sie müssen eine gültige Klangdatei wählen, wenn beim Leeren der temporären Ordner ein Klang ertönen soll!!</translation>
    </message>
    <message>
        <source>The soundfile MUST be in wave format (*.wav)!!</source>
        <translation>Die Klangdatei MUSS im Wave-Format (*.wav) sein!!</translation>
    </message>
    <message>
        <source>Select a folder:</source>
        <translation>Ordner auswählen:</translation>
    </message>
    <message>
        <source>This folder is already in the list!!</source>
        <translation>Dieser Ordner ist bereits in der Liste!!</translation>
    </message>
    <message>
        <source>You cannot add recursive folders!!</source>
        <translation>Ineinander liegende Ordner können nicht hinzugefügt werden!!</translation>
    </message>
    <message>
        <source>Enter a file extension to exclude</source>
        <translation>Geben Sie eine Dateiendung ein, die ausgenommen werden soll</translation>
    </message>
    <message>
        <source>Add Exclusion...</source>
        <translation>Ausnahme hinzufügen...</translation>
    </message>
    <message>
        <source>Extension is to long!!
It cannot be longer than 16 characters.</source>
        <translation>Die Endung ist zu lang!!
Sie darf nicht länger als 16 Zeichen sein.</translation>
    </message>
    <message>
        <source>Just enter the extension!!

Valid:	      tmp
Not valid:	    *.tmp</source>
        <translation>Geben Sie nur die Endung ein!!

Gültig:	      tmp
Ungültig:	    *.tmp</translation>
    </message>
    <message>
        <source>A filename cannot contain one of the following characters:
	\ / : * ? &lt; &gt; | &quot;</source>
        <translation>Ein Dateiname darf keines der folgenden Zeichen enthalten:
	\ / : * ? &lt; &gt; | &quot;</translation>
    </message>
    <message>
        <source>This exclusion is already in the list!!</source>
        <translation>Diese Ausnahme ist bereits in der Liste!!</translation>
    </message>
    <message>
        <source>Select a sound...</source>
        <translation>Klang auswählen...</translation>
    </message>
    <message>
        <source>Sound Files (*.wav)</source>
        <translation>Klangdateien (*.wav)</translation>
    </message>
    <message>
        <source>All Files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>Ent&amp;fernen</translation>
    </message>
    <message>
        <source>&amp;Clear</source>
        <translation>&amp;Leeren</translation>
    </message>
    <message>
        <source>Clear entire list</source>
        <translation>Ganze Liste leeren</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Folder options</source>
        <translation>Ordneroptionen</translation>
    </message>
    <message>
        <source>Sounds</source>
        <translation>Klänge</translation>
    </message>
    <message>
        <source>Sound options</source>
        <translation>Klangoptionen</translation>
    </message>
    <message>
        <source>Timing</source>
        <translation>Zeiten</translation>
    </message>
    <message>
        <source>Timed events options</source>
        <translation>Optionen für zeitgesteuerte Ereignisse</translation>
    </message>
    <message>
        <source>Exclusions</source>
        <translation>Ausnahmen</translation>
    </message>
    <message>
        <source>Exclusions options</source>
        <translation>Optionen für Ausnahmen</translation>
    </message>
    <message>
        <source>Boot</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>System Boot Options</source>
        <translation>Optionen für den Systemstart</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>Behalten</translation>
    </message>
    <message>
        <source>Files and folders still in use</source>
        <translation>Dateien und Ordner, die noch benutzt werden</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Save changes</source>
        <translation>Änderungen speichern</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>Abb&amp;rechen</translation>
    </message>
    <message>
        <source>Discard changes</source>
        <translation>Änderungen verwerfen</translation>
    </message>
    <message>
        <source>&amp;Temporary folders</source>
        <translation>&amp;Temporäre Ordner</translation>
    </message>
    <message>
        <source>The current folders</source>
        <translation>Die überwachten Ordner</translation>
    </message>
    <message>
        <source>Add folder to list</source>
        <translation>Ordner zur Liste hinzufügen</translation>
    </message>
    <message>
        <source>Remove selected folder from list</source>
        <translation>Ausgewählten Ordner aus der Liste entfernen</translation>
    </message>
    <message>
        <source>Validate</source>
        <translation>Prüfen</translation>
    </message>
    <message>
        <source>Whether Scratchwell should check if specified folders exist on startup</source>
        <translation>Ob Scratchwell beim Start prüfen soll, ob die angegebenen Ordner existieren</translation>
    </message>
    <message>
        <source>E&amp;xclusions</source>
        <translation>A&amp;usnahmen</translation>
    </message>
    <message>
        <source>The current exclusions</source>
        <translation>Die aktuellen Ausnahmen</translation>
    </message>
    <message>
        <source>Add exclusion to list</source>
        <translation>Ausnahme zur Liste hinzufügen</translation>
    </message>
    <message>
        <source>Remove selected exclusion from list</source>
        <translation>Ausgewählte Ausnahme aus der Liste entfernen</translation>
    </message>
    <message>
        <source>&amp;Enable sound effects</source>
        <translation>&amp;Klangeffekte einschalten</translation>
    </message>
    <message>
        <source>The currently selected sound</source>
        <translation>Der ausgewählte Klang</translation>
    </message>
    <message>
        <source>Sound&amp;file:</source>
        <translation>Klang&amp;datei:</translation>
    </message>
    <message>
        <source>P&amp;ick...</source>
        <translation>Aus&amp;wählen...</translation>
    </message>
    <message>
        <source>Browse for a soundfile</source>
        <translation>Eine Klangdatei suchen</translation>
    </message>
    <message>
        <source>&amp;Play</source>
        <translation>Ab&amp;spielen</translation>
    </message>
    <message>
        <source>Play selected sound</source>
        <translation>Ausgewählten Klang abspielen</translation>
    </message>
    <message>
        <source>&amp;Stop</source>
        <translation>S&amp;topp</translation>
    </message>
    <message>
        <source>Stop playing sound</source>
        <translation>Wiedergabe anhalten</translation>
    </message>
    <message>
        <source>Update intervals</source>
        <translation>Aktualisierungsintervalle</translation>
    </message>
    <message>
        <source>Short update interval</source>
        <translation>Kurzes Aktualisierungsintervall</translation>
    </message>
    <message>
        <source>Required number of files before using a long update interval</source>
        <translation>Anzahl der Dateien, ab der das lange Aktualisierungsintervall gilt</translation>
    </message>
    <message>
        <source>Long update interval</source>
        <translation>Langes Aktualisierungsintervall</translation>
    </message>
    <message>
        <source>Search Temporary Folders &amp;every</source>
        <translation>Temporäre Ordner &amp;alle</translation>
    </message>
    <message>
        <source>seconds.</source>
        <translation>Sekunden durchsuchen.</translation>
    </message>
    <message>
        <source>If the number of files excee&amp;d</source>
        <translation>Über&amp;steigt die Anzahl der Dateien</translation>
    </message>
    <message>
        <source>, then</source>
        <translation>, dann</translation>
    </message>
    <message>
        <source>search Temporary Folders ever&amp;y</source>
        <translation>temporäre Ordner al&amp;le</translation>
    </message>
    <message>
        <source>Boot Options</source>
        <translation>Startoptionen</translation>
    </message>
    <message>
        <source>Run Scratchwell every time you start your computer</source>
        <translation>Scratchwell bei jedem Start des Computers ausführen</translation>
    </message>
    <message>
        <source>Wheter Scratchwell should run when Windows start</source>
        <translation>Ob Scratchwell beim Systemstart laufen soll</translation>
    </message>
    <message>
        <source>Keep what is in use</source>
        <translation>Behalten, was benutzt wird</translation>
    </message>
    <message>
        <source>Keep &amp;open files and locked folders</source>
        <translation>&amp;Geöffnete Dateien und gesperrte Ordner behalten</translation>
    </message>
    <message>
        <source>Whether clearing should leave the files that a running program holds open, and the folders a program has locked with everything in them</source>
        <translation>Ob das Leeren die Dateien, die ein laufendes Programm geöffnet hält, und die von einem Programm gesperrten Ordner samt Inhalt stehen lassen soll</translation>
    </message>
    <message>
        <source>off</source>
        <translation>aus</translation>
    </message>
    <message>
        <source>Files and folders changed less than this many minutes ago are kept when clearing; 0 is off</source>
        <translation>Dateien und Ordner, die vor weniger als so vielen Minuten geändert wurden, bleiben beim Leeren erhalten; 0 ist aus</translation>
    </message>
    <message>
        <source>Keep what changed in the &amp;last</source>
        <translation>Behalten, was sich in den &amp;letzten</translation>
    </message>
    <message>
        <source>minutes.</source>
        <translation>Minuten geändert hat.</translation>
    </message>
    <message>
        <source>Scratchwell could not be set to start when you log in.</source>
        <translation>Scratchwell konnte nicht für den Start bei der Anmeldung eingetragen werden.</translation>
    </message>
    <message>
        <source>Scratchwell could not be kept from starting when you log in.</source>
        <translation>Der Start von Scratchwell bei der Anmeldung konnte nicht abgestellt werden.</translation>
    </message>
    <message>
        <source>This Scratchwell runs from a build tree, not from your PATH: the entry that starts it when you log in points into the build tree, to %1.</source>
        <translation>Dieses Scratchwell läuft aus einem Build-Verzeichnis, nicht aus Ihrem PATH: Der Eintrag, der es bei der Anmeldung startet, zeigt in das Build-Verzeichnis, auf %1.</translation>
    </message>
    <message>
        <source>&lt;None&gt;</source>
        <translation>&lt;Keine&gt;</translation>
    </message>
    <message>
        <source>&lt;Not a soundfile&gt;</source>
        <translation>&lt;Keine Klangdatei&gt;</translation>
    </message>
    <message>
        <source>Scratchwell runs in a sandbox (a process namespace of its own) and cannot see the programs outside it: files they hold open, the folders they work in and their sockets are NOT kept. Locked folders and the age below still keep what they keep.</source>
        <translation>Scratchwell läuft in einer Sandbox (einem eigenen Prozess-Namensraum) und sieht die Programme außerhalb nicht: Dateien, die sie geöffnet halten, die Ordner, in denen sie arbeiten, und ihre Sockets werden NICHT behalten. Gesperrte Ordner und das Alter unten behalten weiterhin, was sie behalten.</translation>
    </message>
    <message>
        <source>/proc hides the programs of other users (hidepid): files they hold open and the folders they work in are NOT kept. Your own programs&apos; files are.</source>
        <translation>/proc verbirgt die Programme anderer Benutzer (hidepid): Dateien, die sie geöffnet halten, und die Ordner, in denen sie arbeiten, werden NICHT behalten. Die Dateien Ihrer eigenen Programme schon.</translation>
    </message>
    <message>
        <source>/proc cannot be read: open files, the folders programs work in, sockets and locked folders cannot be seen and are NOT kept. Only the age below keeps anything.</source>
        <translation>/proc kann nicht gelesen werden: Offene Dateien, die Ordner, in denen Programme arbeiten, Sockets und gesperrte Ordner sind nicht zu sehen und werden NICHT behalten. Nur das Alter unten behält etwas.</translation>
    </message>
    <message>
        <source>seconds</source>
        <translation>Sekunden</translation>
    </message>
    <message>
        <source>files</source>
        <translation>Dateien</translation>
    </message>
</context>
<context>
    <name>scratchwell::frmSplash</name>
    <message>
        <source>Loading...</source>
        <translation>Wird geladen...</translation>
    </message>
</context>
<context>
    <name>scratchwell::frmStatus</name>
    <message>
        <source>File(s)</source>
        <translation>Datei(en)</translation>
    </message>
    <message>
        <source>Folder(s)</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>&amp;Clear Folders</source>
        <translation>Ordner &amp;leeren</translation>
    </message>
    <message>
        <source>Con&amp;tents...</source>
        <translation>&amp;Inhalt...</translation>
    </message>
    <message>
        <source>&amp;Stay On Top</source>
        <translation>Immer im &amp;Vordergrund</translation>
    </message>
    <message>
        <source>&amp;Options...</source>
        <translation>&amp;Optionen...</translation>
    </message>
    <message>
        <source>&amp;About...</source>
        <translation>Ü&amp;ber Scratchwell...</translation>
    </message>
    <message>
        <source>&amp;Hide</source>
        <translation>&amp;Ausblenden</translation>
    </message>
    <message>
        <source>&amp;Exit</source>
        <translation>B&amp;eenden</translation>
    </message>
    <message>
        <source>&amp;Status</source>
        <translation>&amp;Status</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>B&amp;eenden</translation>
    </message>
    <message>
        <source>Wayland lets no program keep its window on top; this works in an X11 session</source>
        <translation>Unter Wayland darf kein Programm sein Fenster im Vordergrund halten; in einer X11-Sitzung geht es</translation>
    </message>
    <message>
        <source>The folders could NOT be cleared!!

Only one clear may run at a time, and its lock cannot be used: %1...</source>
        <translation>Die Ordner konnten NICHT geleert werden!!

Es darf nur einmal gleichzeitig geleert werden, und die Sperre dafür kann nicht benutzt werden: %1...</translation>
    </message>
    <message>
        <source>Scratchwell status</source>
        <translation>Scratchwell-Status</translation>
    </message>
    <message>
        <source>Scratchwell commands</source>
        <translation>Scratchwell-Befehle</translation>
    </message>
    <message>
        <source>Scratchwell tray menu</source>
        <translation>Scratchwell-Tray-Menü</translation>
    </message>
    <message>
        <source>1 file</source>
        <translation>1 Datei</translation>
    </message>
    <message>
        <source>%1 files</source>
        <translation>%1 Dateien</translation>
    </message>
    <message>
        <source>1 folder</source>
        <translation>1 Ordner</translation>
    </message>
    <message>
        <source>%1 folders</source>
        <translation>%1 Ordner</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>Nothing to clear</source>
        <translation>Nichts zu leeren</translation>
    </message>
    <message>
        <source>Files to clear</source>
        <translation>Dateien zu leeren</translation>
    </message>
</context>
<context>
    <name>scratchwell::frmWorkBar</name>
    <message>
        <source>Working...</source>
        <translation>In Arbeit...</translation>
    </message>
    <message>
        <source>folder missing...</source>
        <translation>Ordner fehlt...</translation>
    </message>
    <message>
        <source> Item(s)</source>
        <translation> Element(e)</translation>
    </message>
</context>
</TS>
