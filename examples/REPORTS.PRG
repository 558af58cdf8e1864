* REPORTS.PRG
* Customer register: the printed customer list.

#include "MESSAGES.CH"  && VOX()

FUNCTION CustReport()
   LOCAL nPage := 0
   LOCAL nLine := 99

   IF !IsPrinter()
      Alert(MSG_PRINTER)
      RETURN NIL
   ENDIF
   USE (DB_CUSTOMER) INDEX (IX_CUSTNAME) NEW
   SET PRINTER ON
   SET CONSOLE OFF
   DO WHILE !Eof()
      IF nLine > 60
         IF nPage > 0
            EJECT
         ENDIF
         nPage++
         ? APP_TITLE
         ?? Space(40) + 'Page ' + LTrim(Str(nPage))  && VOX(us)
*        ?? Space(40) + 'Seite ' + LTrim(Str(nPage))  && VOX(de)
         ?
         ? PadR('Name', 32) + PadR('City', 24) + 'Credit'  && VOX(us)
*        ? PadR('Name', 32) + PadR('Ort', 24) + 'Kredit'  && VOX(de)
*        ? PadR('Nom', 32) + PadR('Ville', 24) + 'Cr‚dit'  && VOX(fr)
         ? Replicate('-', 66)  && VOX()
         nLine := 4
      ENDIF
      ? PadR(NAME, 32) + PadR(CITY, 24) + Transform(CREDIT, '99,999.99')  && VOX()
      nLine++
      SKIP
   ENDDO
   ?
   ? 'End of list: ' + LTrim(Str(RecCount())) + ' customers.'  && VOX(us)
*  ? 'Ende der Liste: ' + LTrim(Str(RecCount())) + ' Kunden.'  && VOX(de)
*  ? 'Fin de la liste : ' + LTrim(Str(RecCount())) + ' clients.'  && VOX(fr)
   EJECT
   SET PRINTER OFF
   SET CONSOLE ON
   CLOSE DATABASES
   RETURN NIL
