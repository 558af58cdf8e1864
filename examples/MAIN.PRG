* MAIN.PRG
* Customer register: start-up and main menu.
* Build: CLIPPER MAIN, CUSTEDIT and REPORTS, then RTLINK FI MAIN,CUSTEDIT,REPORTS

#include "INKEY.CH"  && VOX()
#include "MESSAGES.CH"  && VOX()

PROCEDURE Main()
   LOCAL nChoice := 1

   SET SCOREBOARD OFF
   SET WRAP ON
   SET MESSAGE TO 23 CENTER
   DO WHILE .T.
      CLEAR SCREEN
      @ 1, 2 SAY APP_TITLE
      @ 1, 70 SAY DToC(Date())
      && The menu: one prompt per line, its help text in the message row.
      @ 4, 6 PROMPT " Customers " MESSAGE "Add, change and delete customers"  && VOX(us)
*     @ 4, 6 PROMPT " Kunden    " MESSAGE "Kunden anlegen, „ndern und l”schen"  && VOX(de)
*     @ 4, 6 PROMPT " Clients   " MESSAGE "Ajouter, modifier et supprimer des clients"  && VOX(fr)
      @ 5, 6 PROMPT " Reports   " MESSAGE "Print the customer list"  && VOX(us)
*     @ 5, 6 PROMPT " Berichte  " MESSAGE "Kundenliste drucken"  && VOX(de)
*     @ 5, 6 PROMPT " Rapports  " MESSAGE "Imprimer la liste des clients"  && VOX(fr)
      @ 6, 6 PROMPT " Quit      " MESSAGE "Leave the program"  && VOX(us)
*     @ 6, 6 PROMPT " Beenden   " MESSAGE "Programm verlassen"  && VOX(de)
*     @ 6, 6 PROMPT " Quitter   " MESSAGE "Quitter le programme"  && VOX(fr)
      @ 24, 2 SAY "(c) 1994 Example Software, all rights reserved"  && VOX(us)
      MENU TO nChoice
      DO CASE
      CASE nChoice == 1
         CustEdit()
      CASE nChoice == 2
         CustReport()
      CASE nChoice == 3 .OR. nChoice == 0
         IF Alert(MSG_QUIT, {MSG_YES, MSG_NO}) == 1
            EXIT
         ENDIF
      ENDCASE
   ENDDO
   CLEAR SCREEN
   ? 'Goodbye.'  && VOX(us)
*  ? 'Auf Wiedersehen.'  && VOX(de)
*  ? 'Au revoir.'  && VOX(fr)
   RETURN
