-- Points of sale: the customers of the period's sell-out lines (sales and
-- returns of Q_LinhasPeriodo, as the sell-out reads them), one record
-- per customer and destination postal code, with the greatest representative
-- text among their lines. Address and contact lose the characters that
-- would break the record.
select t.tipo_registro,
       t.cnpj_cliente,
       t.razao_social,
       t.nome_fantasia,
       t.pais,
       t.regiao,
       t.estado,
       t.cidade,
       t.bairro,
       replace(replace(t.endereco, ';', ''), ':', '') endereco,
       t.grupo_rede,
       t.classificacao_cliente,
       substr(max(concat(concat(t.codigo_representante, '-'), t.nome_representante)), 1, 60) nome_representante,
       t.data_cadastro,
       t.cep,
       trim(replace(replace(replace(replace(t.contato, ';', ''), ':', ''), chr(10), ''), chr(13), '')) contato,
       t.status
  from (select 'V' tipo_registro,
               orbex.so_numero(c.cgc) cnpj_cliente,
               substr(c.razao_social, 1, 60) razao_social,
               substr(c.nome_fantazia, 1, 60) nome_fantasia,
               'BRA' pais,
               null regiao,
               c.uf estado,
               c.cidade cidade,
               c.bairro bairro,
               concat(concat(c.endereco, ' '), c.numero) endereco,
               null grupo_rede,
               null classificacao_cliente,
               r.razao_social nome_representante,
               r.codigo_representante codigo_representante,
               to_char(c.data_cadastro, 'YYYYMMDD') data_cadastro,
               orbex.so_numero(k.cep_dest) cep,
               substr(c.contato, 1, 60) contato,
               'A' status
          -- Each customer, postal code and representative of the lines once,
          -- from the keys alone; the texts are made per customer, not per line.
          from (select distinct l.codigo_cliente, l.cep_dest, l.codigo_representante
                  from linha_periodo_neogrid l
                 where l.id_integracao_neogrid = :id_integracao_neogrid
                   and l.tem_parametros = 1
                   and l.data_emissao >= :data_inicial and l.data_emissao < add_days(:data_final, 1)) k
          join orbex_fin.cliente c on c.codigo_cliente = k.codigo_cliente
          join orbex_fin.representante r on r.codigo_representante = k.codigo_representante) t
 group by t.tipo_registro, t.cnpj_cliente, t.razao_social, t.nome_fantasia, t.pais, t.regiao, t.estado,
          t.cidade, t.bairro, t.endereco, t.grupo_rede, t.classificacao_cliente, t.data_cadastro, t.cep,
          t.contato, t.status
 -- By name; the grouped fields settle equal names, so the order is total.
 order by t.razao_social nulls last, t.cnpj_cliente nulls last, t.cep nulls last, t.nome_fantasia nulls last,
          t.estado nulls last, t.cidade nulls last, t.bairro nulls last, t.endereco nulls last,
          t.data_cadastro nulls last, t.contato nulls last
