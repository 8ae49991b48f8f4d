object LetterForm: TLetterForm
  object WordApp: TWordApplication
    Caption = 'Letters'
    Visible = False
    DocumentOpen = WordDocumentOpen
  end
  object Letter: TWordDocument
    Parent = WordApp
    DocumentName = 'C:\Letters\Offer.docx'
    Password = 'secret'
  end
  object Greeting: TWordRange
    Parent = Letter
    RangeEnd = 11
    Text = 'Dear Madam,'
    HighlightColorIndex = 7
    LanguageID = 1088
    Underline = 5
  end
end
