* CUSTEDIT.PRG
* Customer register: entering a new customer.

#include "INKEY.CH"  && VOX()
#include "MESSAGES.CH"  && VOX()

FUNCTION CustEdit()
   LOCAL cName   := Space(30)
   LOCAL cStreet := Space(30)
   LOCAL cCity   := Space(24)
   LOCAL cPhone  := Space(12)
   LOCAL nCredit := 0

   USE (DB_CUSTOMER) INDEX (IX_CUSTNAME) NEW
   CLEAR SCREEN
   @ 1, 2 SAY "New customer"  && VOX(us)
*  @ 1, 2 SAY "Neuer Kunde"  && VOX(de)
*  @ 1, 2 SAY "Nouveau client"  && VOX(fr)
   @ 3, 4 SAY "Name     " GET cName PICTURE "@!"  && VOX(us)
*  @ 3, 4 SAY "Name     " GET cName PICTURE "@!"  && VOX(de)
*  @ 3, 4 SAY "Nom      " GET cName PICTURE "@!"  && VOX(fr)
   @ 4, 4 SAY "Street   " GET cStreet  && VOX(us)
*  @ 4, 4 SAY "Straáe   " GET cStreet  && VOX(de)
*  @ 4, 4 SAY "Rue      " GET cStreet  && VOX(fr)
   @ 5, 4 SAY "City     " GET cCity  && VOX(us)
*  @ 5, 4 SAY "Ort      " GET cCity  && VOX(de)
*  @ 5, 4 SAY "Ville    " GET cCity  && VOX(fr)
   @ 6, 4 SAY "Phone    " GET cPhone PICTURE "@R 999-999-9999"  && VOX(us)
*  @ 6, 4 SAY "Telefon  " GET cPhone PICTURE "@R 999-999-9999"  && VOX(de)
*  @ 6, 4 SAY "T‚l‚phone" GET cPhone PICTURE "@R 999-999-9999"  && VOX(fr)
   @ 7, 4 SAY "Credit   " GET nCredit PICTURE "99,999.99" VALID nCredit <= CREDIT_MAX  && VOX(us)
*  @ 7, 4 SAY "Kredit   " GET nCredit PICTURE "99,999.99" VALID nCredit <= CREDIT_MAX  && VOX(de)
*  @ 7, 4 SAY "Cr‚dit   " GET nCredit PICTURE "99,999.99" VALID nCredit <= CREDIT_MAX  && VOX(fr)
   @ 9, 4 SAY "F10 saves, Esc leaves without saving."  && VOX(us)
*  @ 9, 4 SAY "F10 speichert, Esc verl„át ohne zu speichern."  && VOX(de)
   SetKey(K_F10, {|| __KeyBoard(Chr(K_CTRL_W))})
   READ
   SetKey(K_F10, NIL)

   * A record is written only after the user said 'Yes' to MSG_SAVE.
   IF LastKey() != K_ESC .AND. Alert(MSG_SAVE, {MSG_YES, MSG_NO}) == 1
      APPEND BLANK
      REPLACE NAME WITH cName, STREET WITH cStreet, CITY WITH cCity
      REPLACE PHONE WITH cPhone, CREDIT WITH nCredit
      Alert("Customer saved.")  && VOX(us)
*     Alert("Kunde gespeichert.")  && VOX(de)
*     Alert("Client enregistr‚.")  && VOX(fr)
   ENDIF
   CLOSE DATABASES
   RETURN NIL

FUNCTION CustFind(cKey)
   SEEK Upper(Trim(cKey))
   IF !Found()
      Alert(MSG_NOTFOUND)
      RETURN .F.
   ENDIF
   RETURN .T.
