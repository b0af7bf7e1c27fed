// The optional note sent with worked time.
import { trimmedText } from '../core/values';
import { noteCaptionStyle, noteInputStyle } from './dialog_styles';

export const noteMaxLength = 2000;

export interface NoteFieldProps {
  value: string;
  onChange: (text: string) => void;
  disabled?: boolean;
}

export function NoteField({ value, onChange, disabled = false }: NoteFieldProps) {
  return (
    <label style={{ display: 'block' }}>
      <span style={noteCaptionStyle}>
        Poznámka <span style={{ textTransform: 'none', fontWeight: 400 }}>(volitelné)</span>
      </span>
      <textarea
        rows={2}
        maxLength={noteMaxLength}
        placeholder="Co se na požadavku dělalo…"
        style={noteInputStyle}
        value={value}
        disabled={disabled}
        onInput={(event) => onChange(event.currentTarget.value)}
      />
    </label>
  );
}

/** The note as a submission entry carries it: trimmed, and no field at all when nothing is left. */
export function descriptionField(note: string): { description?: string } {
  const description = trimmedText(note);
  return description ? { description } : {};
}
