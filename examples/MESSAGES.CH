* MESSAGES.CH
* Texts shared by every module of the customer register.
* Each text stands in several languages; VOXswap makes one of them active.

 #define APP_TITLE     "Customer Register 2.1"  && VOX(us)
*#define APP_TITLE     "Kundenverwaltung 2.1"  && VOX(de)
*#define APP_TITLE     "Gestion des clients 2.1"  && VOX(fr)

 #define MSG_YES       "Yes"  && VOX(us)
*#define MSG_YES       "Ja"  && VOX(de)
*#define MSG_YES       "Oui"  && VOX(fr)
 #define MSG_NO        "No"  && VOX(us)
*#define MSG_NO        "Nein"  && VOX(de)
*#define MSG_NO        "Non"  && VOX(fr)

 #define MSG_QUIT      "Quit the program?"  && VOX(us)
*#define MSG_QUIT      "Programm beenden?"  && VOX(de)
*#define MSG_QUIT      "Quitter le programme ?"  && VOX(fr)
 #define MSG_SAVE      "Save the changes?"  && VOX(us)
*#define MSG_SAVE      "Žnderungen speichern?"  && VOX(de)
*#define MSG_SAVE      "Enregistrer les modifications ?"  && VOX(fr)
 #define MSG_NOTFOUND  "No customer found."  && VOX(us)
*#define MSG_NOTFOUND  "Kein Kunde gefunden."  && VOX(de)
*#define MSG_NOTFOUND  "Aucun client trouv‚."  && VOX(fr)
 #define MSG_PRINTER   "The printer is not ready."  && VOX(us)
*#define MSG_PRINTER   "Der Drucker ist nicht bereit."  && VOX(de)
*#define MSG_PRINTER   "L'imprimante n'est pas prˆte."  && VOX(fr)

&& The database names are the same in every language.
 #define DB_CUSTOMER   "CUSTOMER"  && VOX()
 #define IX_CUSTNAME   "CUSTNAME"  && VOX()
#define CREDIT_MAX    99999.99
