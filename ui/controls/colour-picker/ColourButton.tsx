// A swatch that opens the colour picker at itself: it shows a colour to
// change, or stands as the add button of a palette. A confirmed colour is
// remembered among the recent ones.
import { useRef, useState } from 'react';
import { translate } from '../../messages/i18n';
import { type ColourPickerStores, ColourPicker } from './ColourPicker';
import { DEFAULT_COLOUR, recentColours, rememberRecentColour } from './colour-model';

export enum ColourButtonRole {
  /** Shows `value` and changes it. */
  Edit,
  /** A "+" swatch that adds a new colour. */
  Add,
}

export interface ColourButtonProps {
  readonly value: string | null;
  readonly role: ColourButtonRole;
  readonly onChange: (hex: string) => void;
  readonly className?: string;
  readonly title?: string;
  readonly stores?: ColourPickerStores;
  /** A visible text beside the add button's "+". */
  readonly text?: string;
}

export function ColourButton({ value, role, onChange, className, title, stores, text }: ColourButtonProps) {
  const button = useRef<HTMLButtonElement>(null);
  const [open, setOpen] = useState(false);
  const adding = role === ColourButtonRole.Add;
  const label = title ?? translate(adding ? 'palette.add' : 'color.edit');
  const classes = [adding ? 'swatch swatch-add' : 'colorinput', className].filter(Boolean).join(' ');
  const initial = value ?? (stores && recentColours(stores)[0]) ?? DEFAULT_COLOUR;
  return (
    <>
      <button
        ref={button}
        type="button"
        className={classes}
        style={adding ? undefined : { background: value ?? DEFAULT_COLOUR }}
        title={label}
        aria-label={label}
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
      >
        {adding && <span aria-hidden="true">+</span>}
        {adding && text && <span className="swatch-add-text">{text}</span>}
      </button>
      {open && button.current && (
        <ColourPicker
          anchor={button.current}
          initial={initial}
          confirmLabel={adding ? 'color.add' : 'common.apply'}
          stores={stores}
          onCancel={() => setOpen(false)}
          onConfirm={(hex) => {
            setOpen(false);
            rememberRecentColour(hex);
            onChange(hex);
          }}
        />
      )}
    </>
  );
}

/** The add button of a palette: a new colour from the picker. */
export function PaletteAddButton({ onAdd, stores }: { onAdd: (hex: string) => void; stores?: ColourPickerStores }) {
  return <ColourButton value={null} role={ColourButtonRole.Add} onChange={onAdd} className="palette-add" title={translate('palette.add')} stores={stores} />;
}
