//! encoding_rs doing what quillmere-convert and bench/decode_file do, so that
//! bench/decoders_vs_encoding_rs.sh can time the two on the same text:
//!
//!   encoding_rs_peer filter ENCODING FORM       standard input to standard output
//!   encoding_rs_peer time ENCODING FORM FILE    the file decoded whole in memory
//!
//! ENCODING is a label encoding_rs knows (gbk, gb18030, big5, shift_jis, euc-kr,
//! utf-8, utf-16le, utf-16be); the text is read as that encoding whatever it
//! begins with (no mark sniffing). FORM is utf-16le or utf-8. The filter decodes
//! blocks of 256 KiB as they come and writes utf-16le as FF FE and then the
//! units, utf-8 with no mark. `time` decodes the whole file again and again for
//! about a second and prints the best pass in MB (10^6 bytes) of input a second.

use std::fs::File;
use std::hint::black_box;
use std::io::{self, Read, Write};
use std::mem::ManuallyDrop;
use std::os::fd::FromRawFd;
use std::process::ExitCode;
use std::time::{Duration, Instant};

use encoding_rs::{CoderResult, Decoder, Encoding};

const BLOCK: usize = 256 << 10;
const MEASURE_FOR: Duration = Duration::from_secs(1);
const LEAST_PASSES: u32 = 3;

#[derive(Clone, Copy, PartialEq)]
enum Form {
    Utf16Le,
    Utf8,
}

fn form_of(name: &str) -> Option<Form> {
    match name.to_ascii_lowercase().as_str() {
        "utf-16le" => Some(Form::Utf16Le),
        "utf-8" => Some(Form::Utf8),
        _ => None,
    }
}

/// Units as the bytes of UTF-16LE, put in that order where need be.
fn utf16le_bytes(units: &mut [u16]) -> &[u8] {
    for unit in units.iter_mut() {
        *unit = unit.to_le();
    }
    // SAFETY: u16 has no padding, and any two bytes are one.
    unsafe { std::slice::from_raw_parts(units.as_ptr().cast::<u8>(), units.len() * 2) }
}

/// Reads into block until it is full or the input ends; returns the bytes read.
fn fill(input: &mut impl Read, block: &mut [u8]) -> io::Result<usize> {
    let mut filled = 0;
    while filled < block.len() {
        match input.read(&mut block[filled..]) {
            Ok(0) => break,
            Ok(count) => filled += count,
            Err(error) if error.kind() == io::ErrorKind::Interrupted => {}
            Err(error) => return Err(error),
        }
    }
    Ok(filled)
}

/// Decodes text (all of it) and writes what it gives onto output.
fn decode_onto(
    decoder: &mut Decoder,
    form: Form,
    mut text: &[u8],
    last: bool,
    units: &mut [u16],
    bytes: &mut [u8],
    output: &mut impl Write,
) -> io::Result<()> {
    loop {
        let (result, read) = match form {
            Form::Utf16Le => {
                let (result, read, written, _) = decoder.decode_to_utf16(text, units, last);
                output.write_all(utf16le_bytes(&mut units[..written]))?;
                (result, read)
            }
            Form::Utf8 => {
                let (result, read, written, _) = decoder.decode_to_utf8(text, bytes, last);
                output.write_all(&bytes[..written])?;
                (result, read)
            }
        };
        text = &text[read..];
        if result == CoderResult::InputEmpty {
            return Ok(());
        }
    }
}

fn filter(encoding: &'static Encoding, form: Form) -> io::Result<()> {
    let mut decoder = encoding.new_decoder_without_bom_handling();
    // Standard output unbuffered: every write is a whole block already.
    let mut output = ManuallyDrop::new(unsafe { File::from_raw_fd(1) });
    let mut input = io::stdin().lock();
    let mut block = vec![0u8; BLOCK];
    let mut units = vec![0u16; decoder.max_utf16_buffer_length(BLOCK).unwrap()];
    let mut bytes = vec![0u8; decoder.max_utf8_buffer_length(BLOCK).unwrap()];
    if form == Form::Utf16Le {
        output.write_all(&[0xFF, 0xFE])?;
    }
    loop {
        let count = fill(&mut input, &mut block)?;
        decode_onto(&mut decoder, form, &block[..count], count == 0, &mut units, &mut bytes, &mut *output)?;
        if count == 0 {
            return Ok(());
        }
    }
}

/// The best of repeated passes of decode over text, in MB of text a second.
fn best_rate(text: &[u8], mut decode: impl FnMut(&[u8])) -> f64 {
    let start = Instant::now();
    let mut best = Duration::MAX;
    let mut passes = 0;
    while passes < LEAST_PASSES || start.elapsed() < MEASURE_FOR {
        let begin = Instant::now();
        decode(black_box(text));
        best = best.min(begin.elapsed());
        passes += 1;
    }
    text.len() as f64 / best.as_secs_f64() / 1e6
}

fn time(encoding: &'static Encoding, form: Form, path: &str) -> io::Result<f64> {
    let text = std::fs::read(path)?;
    let sizing = encoding.new_decoder_without_bom_handling();
    Ok(match form {
        Form::Utf16Le => {
            let mut units = vec![0u16; sizing.max_utf16_buffer_length(text.len()).unwrap()];
            best_rate(&text, |text| {
                let mut decoder = encoding.new_decoder_without_bom_handling();
                let (result, _, written, _) = decoder.decode_to_utf16(text, &mut units, true);
                assert!(result == CoderResult::InputEmpty);
                black_box(&units[..written]);
            })
        }
        Form::Utf8 => {
            let mut bytes = vec![0u8; sizing.max_utf8_buffer_length(text.len()).unwrap()];
            best_rate(&text, |text| {
                let mut decoder = encoding.new_decoder_without_bom_handling();
                let (result, _, written, _) = decoder.decode_to_utf8(text, &mut bytes, true);
                assert!(result == CoderResult::InputEmpty);
                black_box(&bytes[..written]);
            })
        }
    })
}

fn usage() -> ExitCode {
    eprintln!("usage: encoding_rs_peer filter ENCODING utf-16le|utf-8");
    eprintln!("       encoding_rs_peer time ENCODING utf-16le|utf-8 FILE");
    ExitCode::from(2)
}

fn main() -> ExitCode {
    let arguments: Vec<String> = std::env::args().skip(1).collect();
    let (mode, rest) = match arguments.split_first() {
        Some((mode, rest)) => (mode.as_str(), rest),
        None => return usage(),
    };
    if rest.len() < 2 {
        return usage();
    }
    let Some(encoding) = Encoding::for_label(rest[0].as_bytes()) else {
        eprintln!("encoding_rs_peer: no encoding is labelled {}", rest[0]);
        return ExitCode::from(2);
    };
    let Some(form) = form_of(&rest[1]) else { return usage() };
    let outcome = match (mode, rest.len()) {
        ("filter", 2) => filter(encoding, form),
        ("time", 3) => time(encoding, form, &rest[2]).map(|rate| println!("{rate:.1}")),
        _ => return usage(),
    };
    match outcome {
        Ok(()) => ExitCode::SUCCESS,
        Err(error) if error.kind() == io::ErrorKind::BrokenPipe => ExitCode::SUCCESS,
        Err(error) => {
            eprintln!("encoding_rs_peer: {error}");
            ExitCode::FAILURE
        }
    }
}
