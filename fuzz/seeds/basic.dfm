object Form1: TForm1
  Left = 192
  Caption = 'It'#39's a '#21378' form'#13#10
  Font.Style = [fsBold, fsItalic]
  Ratio = 0.800000000000000000
  Small = 1E-5
  Price = 10000.5c
  When = 40603.5d
  Size = 0.5s
  Big = 9223372036854775807
  DataSource = DM.ds1
  Empty = nil
  Nothing = Null
  Glyph.Data = {0A0B}
  Items.Strings = (
    'one'
    'two' +
    'three'
    42)
  object Panel1: TPanel [0]
    Columns = <
      item
        Width = 64
      end
      item [2]
        Title.Caption = 'x'
      end>
  end
end
